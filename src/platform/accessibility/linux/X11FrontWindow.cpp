#include "platform/accessibility/linux/X11FrontWindow.h"
#include "platform/events/linux/X11Connection.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <mutex>

namespace zv {

namespace detail_X11FrontWindow {

struct Connection {
    std::mutex mutex;
    Display* display = nullptr;
    bool tried = false;
    Atom active = None, pid = None, name = None, utf8 = None;
};

// One property of 32-bit items or of UTF-8 text.
bool property(Display* dpy, Window w, Atom name, Atom type, unsigned long& number, QString* text) {
    Atom actual = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (X11Connection::lost(dpy))
        return false;
    if (XGetWindowProperty(dpy, w, name, 0, 1024, False, type, &actual, &format, &count, &after, &data) !=
            Success ||
        !data)
        return false;
    bool ok = false;
    if (text && format == 8) {
        *text = QString::fromUtf8(reinterpret_cast<const char*>(data), int(count));
        ok = true;
    } else if (!text && format == 32 && count > 0) {
        number = reinterpret_cast<unsigned long*>(data)[0];
        ok = true;
    }
    XFree(data);
    return ok;
}

} // namespace detail_X11FrontWindow

std::optional<X11FrontWindow> x11FrontWindow() {
    using namespace detail_X11FrontWindow;
    static Connection c;
    std::lock_guard lock(c.mutex);
    if (!c.tried) {
        c.tried = true;
        c.display = X11Connection::open();
        if (c.display) {
            c.active = XInternAtom(c.display, "_NET_ACTIVE_WINDOW", False);
            c.pid = XInternAtom(c.display, "_NET_WM_PID", False);
            c.name = XInternAtom(c.display, "_NET_WM_NAME", False);
            c.utf8 = XInternAtom(c.display, "UTF8_STRING", False);
        }
    }
    if (X11Connection::lost(c.display))
        return std::nullopt;
    unsigned long window = 0, pid = 0;
    if (!property(c.display, DefaultRootWindow(c.display), c.active, XA_WINDOW, window, nullptr) ||
        window == 0 || !property(c.display, Window(window), c.pid, XA_CARDINAL, pid, nullptr) || pid == 0)
        return std::nullopt;
    X11FrontWindow front;
    front.window = window;
    front.pid = std::int64_t(pid);
    unsigned long unused = 0;
    property(c.display, Window(window), c.name, c.utf8, unused, &front.title);
    return front;
}

} // namespace zv
