#include "views/ApplicationWindows.h"

#include <QGuiApplication>
#include <QWindow>

namespace zv {

QList<QWindow*> shownApplicationWindows() {
    QList<QWindow*> shown;
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        const Qt::WindowType type = window->type();
        if (window->isVisible() && (type == Qt::Window || type == Qt::Dialog))
            shown.append(window);
    }
    return shown;
}

void bringApplicationWindowsToFront(QWindow* front) {
    // The desktop stacks each raised window on top: the one in front last.
    for (QWindow* window : shownApplicationWindows()) {
        if (window != front && !(window->windowStates() & Qt::WindowMinimized))
            window->raise();
    }
    if (front) {
        front->raise();
        front->requestActivate();
    }
}

void hideApplicationWindows() {
    for (QWindow* window : shownApplicationWindows())
        window->hide();
}

} // namespace zv
