#pragma once
// Whether a shown panel is on the virtual desktop the user sees, as the window manager says:
// one rule for every presenter that brings a panel back onto that desktop.

class QWindow;

namespace zv {

class Workspace;

// Visible, and on the desktop the user sees or on every one. A window system that keeps no
// desktops (or no workspace) counts a visible panel as seen.
bool panelOnActiveDesktop(Workspace* workspace, QWindow& panel);

} // namespace zv
