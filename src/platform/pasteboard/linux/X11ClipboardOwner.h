#pragma once
// Whether this process holds the X clipboard, asked of the X server.

#include <optional>

namespace zv {

// True when the CLIPBOARD selection's owner is a window of this application's own X connection,
// false when another client (or nobody) owns it; none when the application does not run on X11.
//
// Qt's clipboard claims the selection with the time of the last event it has handled. When
// another program took the selection later and its notice has not been handled here yet, the
// server ignores the claim, and Qt still takes itself for the owner. Asked right after a write,
// this tells whether the write reached the clipboard.
std::optional<bool> x11OwnsClipboard();

} // namespace zv
