#pragma once
// The application's own windows as the Window menu arranges them: the main window and the dialogs
// a user opens from it (the about panel), each a window of its own on the desktop. The floating
// panels (notices, the live pill, the agent panel, the forms) are no part of them: they come and
// go with what they show.

#include <QList>

class QWindow;

namespace zv {

// Every shown window of the application that the desktop arranges as a window or dialog of its own.
QList<QWindow*> shownApplicationWindows();

// Brings every shown window of the application in front of the other programs' windows, keeping
// their order among themselves, `front` (one of them) on top and active.
void bringApplicationWindowsToFront(QWindow* front);

// Hides every shown window of the application, as hiding the application does; each comes back
// when it is shown again.
void hideApplicationWindows();

} // namespace zv
