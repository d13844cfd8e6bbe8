#include "components/WindowDragArea.h"

#include <QMouseEvent>
#include <QQuickWindow>

namespace zv {

ZVFensterZiehFlaeche::ZVFensterZiehFlaeche(QQuickItem* parent) : QQuickItem(parent) {
    setAcceptedMouseButtons(Qt::LeftButton);
}

void ZVFensterZiehFlaeche::setDragging(bool dragging) {
    if (dragging_ == dragging)
        return;
    dragging_ = dragging;
    Q_EMIT draggingChanged();
}

void ZVFensterZiehFlaeche::mousePressEvent(QMouseEvent* event) {
    QQuickWindow* w = window();
    if (!w) {
        event->ignore();
        return;
    }
    pressGlobal_ = event->globalPosition().toPoint();
    windowStart_ = w->position();
    setDragging(true);
    event->accept();
}

void ZVFensterZiehFlaeche::mouseMoveEvent(QMouseEvent* event) {
    QQuickWindow* w = window();
    if (!dragging_ || !w)
        return;
    w->setPosition(windowStart_ + (event->globalPosition().toPoint() - pressGlobal_));
    event->accept();
}

void ZVFensterZiehFlaeche::mouseReleaseEvent(QMouseEvent* event) {
    // The last movement has placed the window.
    event->accept();
    setDragging(false);
}

void ZVFensterZiehFlaeche::mouseUngrabEvent() {
    setDragging(false);
}

} // namespace zv
