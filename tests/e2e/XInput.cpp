#include "XInput.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace zv::test {

struct XInput::Impl {
    Display* display = nullptr;
    Window watched = 0;
    bool grabbed = false;
};

namespace detail_XInput {
// A window can go away between finding it and asking about it; the answer is then empty, and the
// test goes on (Xlib's own handler would end the process).
int ignoreErrors(Display*, XErrorEvent*) {
    return 0;
}

KeyCode keyCode(Display* display, const std::string& keysym) {
    const KeySym sym = XStringToKeysym(keysym.c_str());
    return sym == NoSymbol ? 0 : XKeysymToKeycode(display, sym);
}
} // namespace detail_XInput

XInput::XInput() : d(std::make_unique<Impl>()) {
    d->display = XOpenDisplay(nullptr);
    XSetErrorHandler(&detail_XInput::ignoreErrors);
}

XInput::~XInput() {
    if (d->display)
        XCloseDisplay(d->display);
}

bool XInput::isOpen() const {
    return d->display != nullptr;
}

bool XInput::key(const std::string& keysym, bool down) {
    const KeyCode code = detail_XInput::keyCode(d->display, keysym);
    if (code == 0)
        return false;
    XTestFakeKeyEvent(d->display, code, down ? True : False, CurrentTime);
    XSync(d->display, False);
    return true;
}

bool XInput::tap(const std::string& keysym) {
    const KeyCode code = detail_XInput::keyCode(d->display, keysym);
    if (code == 0)
        return false;
    XTestFakeKeyEvent(d->display, code, True, CurrentTime);
    XTestFakeKeyEvent(d->display, code, False, CurrentTime);
    XSync(d->display, False);
    return true;
}

bool XInput::type(const std::string& text) {
    const KeyCode shift = detail_XInput::keyCode(d->display, "Shift_L");
    for (const char c : text) {
        // A printable ASCII character is its own keysym.
        const auto sym = KeySym(static_cast<unsigned char>(c));
        const KeyCode code = XKeysymToKeycode(d->display, sym);
        if (code == 0 || shift == 0)
            return false;
        const bool shifted = XkbKeycodeToKeysym(d->display, code, 0, 0) != sym;
        if (shifted)
            XTestFakeKeyEvent(d->display, shift, True, CurrentTime);
        XTestFakeKeyEvent(d->display, code, True, CurrentTime);
        XTestFakeKeyEvent(d->display, code, False, CurrentTime);
        if (shifted)
            XTestFakeKeyEvent(d->display, shift, False, CurrentTime);
        XSync(d->display, False);
    }
    return true;
}

bool XInput::typeSpaced(const std::vector<std::string>& keysyms, unsigned long intervalMs) {
    std::vector<KeyCode> codes;
    for (const std::string& keysym : keysyms) {
        codes.push_back(detail_XInput::keyCode(d->display, keysym));
        if (codes.back() == 0)
            return false;
    }
    // XTest's delay: the server holds each press back that long after the request before it.
    for (const KeyCode code : codes) {
        XTestFakeKeyEvent(d->display, code, True, intervalMs);
        XTestFakeKeyEvent(d->display, code, False, CurrentTime);
    }
    XFlush(d->display);
    return true;
}

void XInput::moveTo(int x, int y) {
    XTestFakeMotionEvent(d->display, -1, x, y, CurrentTime);
    XSync(d->display, False);
}

void XInput::click(int x, int y, int button) {
    XTestFakeMotionEvent(d->display, -1, x, y, CurrentTime);
    XTestFakeButtonEvent(d->display, unsigned(button), True, CurrentTime);
    XTestFakeButtonEvent(d->display, unsigned(button), False, CurrentTime);
    XSync(d->display, False);
}

namespace detail_XInput {

std::string title(Display* display, Window window);

// The managed top-level window of this title; 0 when there is none.
Window client(Display* display, const std::string& wanted) {
    const Window root = DefaultRootWindow(display);
    const Atom clients = XInternAtom(display, "_NET_CLIENT_LIST", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, root, clients, 0, 4096, False, XA_WINDOW, &type, &format, &count, &after,
                           &data) != Success ||
        !data)
        return 0;
    Window found = 0;
    for (unsigned long i = 0; i < count && !found; ++i) {
        const Window window = reinterpret_cast<Window*>(data)[i];
        if (title(display, window) == wanted)
            found = window;
    }
    XFree(data);
    return found;
}

// Sends the window manager a request about `window`, as a pager or task bar does.
void askWindowManager(Display* display, Window window, const char* message, long first, long second) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, message, False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = first;
    event.xclient.data.l[1] = second;
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask,
               &event);
    XSync(display, False);
}

} // namespace detail_XInput

std::optional<std::pair<int, int>> XInput::onScreen(unsigned long window, int x, int y) const {
    int screenX = 0, screenY = 0;
    Window child = 0;
    if (!XTranslateCoordinates(d->display, window, DefaultRootWindow(d->display), x, y, &screenX, &screenY,
                               &child))
        return std::nullopt;
    return std::pair{screenX, screenY};
}

bool XInput::activate(const std::string& title) {
    const Window found = detail_XInput::client(d->display, title);
    if (!found)
        return false;
    // Source 2, a pager: the window manager follows it.
    detail_XInput::askWindowManager(d->display, found, "_NET_ACTIVE_WINDOW", 2, CurrentTime);
    return true;
}

void XInput::switchDesktop(int index) {
    detail_XInput::askWindowManager(d->display, DefaultRootWindow(d->display), "_NET_CURRENT_DESKTOP", index,
                                    CurrentTime);
}

bool XInput::close(const std::string& title) {
    const Window found = detail_XInput::client(d->display, title);
    if (!found)
        return false;
    // _NET_CLOSE_WINDOW: time stamp first, then the source (a pager).
    detail_XInput::askWindowManager(d->display, found, "_NET_CLOSE_WINDOW", CurrentTime, 2);
    return true;
}

bool XInput::stackedAbove(const std::string& upper, const std::string& lower) const {
    const Window above = detail_XInput::client(d->display, upper);
    const Window below = detail_XInput::client(d->display, lower);
    if (!above || !below)
        return false;
    // The managed windows from the bottom of the stack to its top.
    const Atom stacking = XInternAtom(d->display, "_NET_CLIENT_LIST_STACKING", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d->display, DefaultRootWindow(d->display), stacking, 0, 4096, False, XA_WINDOW,
                           &type, &format, &count, &after, &data) != Success ||
        !data)
        return false;
    long abovePlace = -1, belowPlace = -1;
    for (unsigned long i = 0; i < count; ++i) {
        const Window window = reinterpret_cast<Window*>(data)[i];
        if (window == above)
            abovePlace = long(i);
        if (window == below)
            belowPlace = long(i);
    }
    XFree(data);
    return abovePlace >= 0 && belowPlace >= 0 && abovePlace > belowPlace;
}

bool XInput::windowShown(const std::string& title) const {
    const Window found = detail_XInput::client(d->display, title);
    XWindowAttributes attributes{};
    return found && XGetWindowAttributes(d->display, found, &attributes) &&
           attributes.map_state == IsViewable;
}

void XInput::watchFocusForGrab() {
    if (d->watched)
        XSelectInput(d->display, d->watched, NoEventMask);
    d->watched = Window(focusedWindow());
    d->grabbed = false;
    if (d->watched && d->watched != PointerRoot)
        XSelectInput(d->display, d->watched, FocusChangeMask);
    XSync(d->display, False);
    // Only what happens from now on counts.
    XEvent event;
    while (XPending(d->display))
        XNextEvent(d->display, &event);
}

bool XInput::keyboardGrabbed() {
    XSync(d->display, False);
    XEvent event;
    while (XPending(d->display)) {
        XNextEvent(d->display, &event);
        if (event.xany.window != d->watched)
            continue;
        // A grab taking the keyboard moves the focus away with mode NotifyGrab; its end brings it
        // back with NotifyUngrab.
        if (event.type == FocusOut && event.xfocus.mode == NotifyGrab)
            d->grabbed = true;
        else if (event.type == FocusIn && event.xfocus.mode == NotifyUngrab)
            d->grabbed = false;
    }
    return d->grabbed;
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
