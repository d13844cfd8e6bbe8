#include "components/PopoverRoom.h"

#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>

#include <algorithm>

namespace zv {

QRectF popoverRoom(const QRectF& window, const QRectF& visibleFrame, double margin) {
    QRectF room = window.intersected(visibleFrame);
    if (room.isEmpty())
        room = window;
    room.translate(-window.topLeft());
    return room.adjusted(margin, margin, -margin, -margin);
}

double keptInside(double start, double length, double low, double high) {
    return std::max(low, std::min(start, high - length));
}

QRectF ZVPopoverRoom::room(QQuickItem* item) const {
    QQuickWindow* window = item ? item->window() : nullptr;
    if (!window)
        return {};
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    const QRectF frame(window->position(), window->size());
    const QRectF visible = screen ? QRectF(screen->availableGeometry()) : frame;
    const QRectF inWindow = popoverRoom(frame, visible, kMargin);
    return item->mapRectFromScene(inWindow);
}

} // namespace zv
