#include "XInput.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace zv::test {

struct XInput::Impl {
    Display* display = nullptr;
};

XInput::XInput() : d(std::make_unique<Impl>()) {
    d->display = XOpenDisplay(nullptr);
}

XInput::~XInput() {
    if (d->display)
        XCloseDisplay(d->display);
}

bool XInput::isOpen() const {
    return d->display != nullptr;
}

bool XInput::key(const std::string& keysym, bool down) {
    const KeySym sym = XStringToKeysym(keysym.c_str());
    const KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(d->display, sym);
    if (code == 0)
        return false;
    XTestFakeKeyEvent(d->display, code, down ? True : False, CurrentTime);
    XSync(d->display, False);
    return true;
}

void XInput::click(int x, int y, int button) {
    XTestFakeMotionEvent(d->display, -1, x, y, CurrentTime);
    XTestFakeButtonEvent(d->display, unsigned(button), True, CurrentTime);
    XTestFakeButtonEvent(d->display, unsigned(button), False, CurrentTime);
    XSync(d->display, False);
}

unsigned long XInput::focusedWindow() const {
    Window window = 0;
    int revert = 0;
    XGetInputFocus(d->display, &window, &revert);
    return window;
}

} // namespace zv::test
