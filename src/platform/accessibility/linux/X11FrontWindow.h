#pragma once
// The window in front, as the window manager names it on X11 (_NET_ACTIVE_WINDOW with its
// _NET_WM_PID and _NET_WM_NAME): for programs whose accessible windows never say they are active
// (Chromium does not), the accessibility layer takes the window of that process and title.

#include <QString>

#include <cstdint>
#include <optional>

namespace zv {

struct X11FrontWindow {
    std::int64_t pid = 0;
    QString title;
};

// None without a display, a window in front or its process id. Callable from any thread.
std::optional<X11FrontWindow> x11FrontWindow();

} // namespace zv
