#include "XInput.h"

#include <X11/Xatom.h>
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

bool XInput::activate(const std::string& title) {
    Display* display = d->display;
    const Window root = DefaultRootWindow(display);
    const Atom clients = XInternAtom(display, "_NET_CLIENT_LIST", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, root, clients, 0, 4096, False, XA_WINDOW, &type, &format, &count, &after,
                           &data) != Success ||
        !data)
        return false;
    Window found = 0;
    for (unsigned long i = 0; i < count && !found; ++i) {
        const Window window = reinterpret_cast<Window*>(data)[i];
        char* name = nullptr;
        if (XFetchName(display, window, &name) && name) {
            if (title == name)
                found = window;
            XFree(name);
        }
    }
    XFree(data);
    if (!found)
        return false;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = found;
    event.xclient.message_type = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = 2; // from a pager: the window manager follows it
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XSync(display, False);
    return true;
}

unsigned long XInput::focusedWindow() const {
    Window window = 0;
    int revert = 0;
    XGetInputFocus(d->display, &window, &revert);
    return window;
}

namespace detail_XInput {

Window activeWindow(Display* display) {
    const Atom active = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, DefaultRootWindow(display), active, 0, 1, False, XA_WINDOW, &type,
                           &format, &count, &after, &data) != Success ||
        !data)
        return 0;
    const Window window = count == 1 ? *reinterpret_cast<Window*>(data) : 0;
    XFree(data);
    return window;
}

// The window's title: _NET_WM_NAME (UTF-8), else WM_NAME.
std::string title(Display* display, Window window) {
    if (!window)
        return {};
    std::string text;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False), 0, 1024, False,
                           XInternAtom(display, "UTF8_STRING", False), &type, &format, &count, &after,
                           &data) == Success &&
        data) {
        text.assign(reinterpret_cast<const char*>(data), count);
        XFree(data);
    }
    char* name = nullptr;
    if (text.empty() && XFetchName(display, window, &name) && name) {
        text = name;
        XFree(name);
    }
    return text;
}

} // namespace detail_XInput

bool XInput::popupShown(const std::string& title) const {
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(d->display, DefaultRootWindow(d->display), &root, &parent, &children, &count))
        return false;
    bool shown = false;
    for (unsigned i = 0; i < count && !shown; ++i) {
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(d->display, children[i], &attributes) && attributes.override_redirect &&
            attributes.map_state == IsViewable && detail_XInput::title(d->display, children[i]) == title)
            shown = true;
    }
    if (children)
        XFree(children);
    return shown;
}

std::string XInput::activeTitle() const {
    return detail_XInput::title(d->display, detail_XInput::activeWindow(d->display));
}

bool XInput::hasFocus(const std::string& title) const {
    const Window active = detail_XInput::activeWindow(d->display);
    if (!active || detail_XInput::title(d->display, active) != title)
        return false;
    // The focus is on the window itself or on one of its descendants.
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(d->display, &focus, &revert);
    for (int depth = 0; focus && focus != PointerRoot && depth < 16; ++depth) {
        if (focus == active)
            return true;
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(d->display, focus, &root, &parent, &children, &count))
            return false;
        if (children)
            XFree(children);
        focus = parent == root ? 0 : parent;
    }
    return false;
}

} // namespace zv::test
