#pragma once
// Which virtual desktop the window manager shows this program's windows on (EWMH: a window's
// _NET_WM_DESKTOP against the root's _NET_CURRENT_DESKTOP), over a connection of its own: a query
// about a window that is gone answers an error, not a fault of the process.

#include <cstdint>
#include <memory>
#include <optional>

namespace zv {

class X11Desktops {
public:
    X11Desktops();
    ~X11Desktops();
    X11Desktops(const X11Desktops&) = delete;
    X11Desktops& operator=(const X11Desktops&) = delete;

    // Shown on the desktop the user sees: mapped there (a window on a hidden desktop is not
    // viewable), and its desktop the current one or every one. A window the window manager does
    // not manage (override-redirect) is seen on every desktop while it is mapped. None without a
    // display or for a window that does not exist.
    std::optional<bool> isOnActiveDesktop(std::uint64_t window);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace zv
