#pragma once
// The window in front, as the window manager names it on X11 (_NET_ACTIVE_WINDOW with its
// _NET_WM_PID and _NET_WM_NAME): the accessibility layer takes the accessible window of that
// process and title, since a program's own word on which of its windows is active may be stale
// (Chromium's is).

#include <QString>

#include <cstdint>
#include <optional>

namespace zv {

struct X11FrontWindow {
    unsigned long window = 0; // the X window
    std::int64_t pid = 0;
    QString title;
};

// None without a display, a window in front or its process id. Callable from any thread.
std::optional<X11FrontWindow> x11FrontWindow();

} // namespace zv
