#pragma once
// Where a popover may go: inside its window and inside the visible frame of the screen the window
// is on (without the desktop's panels), a few points from both. A popover lives in its window, so
// a window that reaches past the screen's edge would otherwise show it cut off there.

#include <QObject>
#include <QRectF>
#include <QtQml/qqmlregistration.h>

class QQuickItem;

namespace zv {

// The room in the window's own coordinates: the window's rectangle (global) meeting the screen's
// visible frame (global), inset by `margin`; the window alone when they do not meet.
QRectF popoverRoom(const QRectF& window, const QRectF& visibleFrame, double margin);
// The start of a span of `length` moved as little as possible to lie within [low, high]; a span
// longer than the room starts at `low`.
double keptInside(double start, double length, double low, double high);

class ZVPopoverRoom : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static constexpr double kMargin = 4;
    using QObject::QObject;

    // The room for a popover of `item`'s window, in `item`'s coordinates; empty without a window.
    Q_INVOKABLE QRectF room(QQuickItem* item) const;
    Q_INVOKABLE double keepInside(double start, double length, double low, double high) const {
        return keptInside(start, length, low, high);
    }
};

} // namespace zv
