#include "components/HoverCursor.h"

#include "components/SchwebePanel.h"
#include "foundation/MainQueue.h"
#include "foundation/Scheduler.h"

#include <QCursor>
#include <QGuiApplication>
#include <QQuickWindow>

namespace zv {

namespace detail_HoverCursor {

const PointerPosition*& pointerSource() {
    static const PointerPosition* source = nullptr;
    return source;
}

QPoint pointer() {
    const PointerPosition* source = pointerSource();
    return source ? source->now() : QCursor::pos();
}

// The part of `item` that is on screen: its rectangle cut by every clipping ancestor and by the
// window, in the item's coordinates.
QRectF visibleRect(const QQuickItem* item) {
    QRectF rect = item->boundingRect();
    for (const QQuickItem* parent = item->parentItem(); parent; parent = parent->parentItem())
        if (parent->clip())
            rect &= item->mapRectFromItem(parent, parent->boundingRect());
    if (const QQuickWindow* window = item->window())
        rect &= item->mapRectFromScene(QRectF(QPointF(0, 0), window->size()));
    return rect;
}

} // namespace detail_HoverCursor

HoverCursorState::HoverCursorState(QObject* parent) : QObject(parent) {
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state != Qt::ApplicationActive)
            leave();
    });
}

HoverCursorState::~HoverCursorState() {
    leave();
}

void HoverCursorState::setPointerSource(const PointerPosition* source) {
    detail_HoverCursor::pointerSource() = source;
}

void HoverCursorState::setItem(QQuickItem* item) {
    if (item_ == item)
        return;
    leave();
    disconnect(itemEnabled_);
    disconnect(itemVisible_);
    item_ = item;
    if (item) {
        const auto check = [this] {
            if (item_ && (!item_->isEnabled() || !item_->isVisible()))
                leave();
        };
        itemEnabled_ = connect(item, &QQuickItem::enabledChanged, this, check);
        itemVisible_ = connect(item, &QQuickItem::visibleChanged, this, check);
    }
    Q_EMIT itemChanged();
}

void HoverCursorState::setEnabled(bool enabled) {
    if (enabled_ == enabled)
        return;
    enabled_ = enabled;
    Q_EMIT enabledChanged();
    if (!enabled)
        leave();
}

void HoverCursorState::setPaused(bool paused) {
    if (paused_ == paused)
        return;
    paused_ = paused;
    Q_EMIT pausedChanged();
    if (paused)
        leave();
}

void HoverCursorState::setHovered(bool hovered) {
    if (hovered_ == hovered)
        return;
    hovered_ = hovered;
    Q_EMIT hoveredChanged();
    hover();
}

void HoverCursorState::setPosition(QPointF position) {
    if (position_ == position)
        return;
    position_ = position;
    Q_EMIT positionChanged();
    hover();
}

bool HoverCursorState::pointerInside() const {
    QQuickItem* item = item_;
    if (!item || !item->isVisible())
        return false;
    QQuickWindow* window = item->window();
    if (!window || !window->isVisible() || window->visibility() == QWindow::Minimized ||
        window->opacity() <= 0)
        return false;
    // An application in the background shows hover cursors in its floating panels only.
    if (QGuiApplication::applicationState() != Qt::ApplicationActive && !qobject_cast<SchwebePanel*>(window))
        return false;
    const QPoint global = detail_HoverCursor::pointer();
    // A window lying over the control hides it.
    if (QGuiApplication::topLevelAt(global) != window)
        return false;
    const QRectF visible = detail_HoverCursor::visibleRect(item);
    return !visible.isEmpty() && visible.contains(item->mapFromGlobal(QPointF(global)));
}

void HoverCursorState::hover() {
    if (!hovered_)
        return leave();
    if (!enabled_ || !item_ || !item_->isEnabled() || paused_)
        return leave();
    if (!pointerInside())
        return leave();
    item_->setCursor(Qt::PointingHandCursor);
    if (inside_)
        return;
    inside_ = true;
    Q_EMIT insideChanged();
    reassert_.cancel();
    reassert_ = Scheduler::current().every(MainQueue::instance(), kReassert, {}, [self = QPointer(this)] {
        if (self)
            self->reassert();
    });
}

void HoverCursorState::reassert() {
    if (!inside_)
        return;
    if (!pointerInside())
        return leave();
    // Another cursor set on the window meanwhile gives way again.
    if (QQuickWindow* window = item_->window(); window->cursor().shape() != Qt::PointingHandCursor)
        window->setCursor(Qt::PointingHandCursor);
    item_->setCursor(Qt::PointingHandCursor);
}

void HoverCursorState::leave() {
    reassert_.cancel();
    reassert_ = {};
    if (!inside_)
        return;
    inside_ = false;
    Q_EMIT insideChanged();
    if (!item_)
        return;
    // A cursor that something else set meanwhile stays.
    const bool ours = item_->cursor().shape() == Qt::PointingHandCursor;
    item_->unsetCursor();
    if (QQuickWindow* window = item_->window();
        ours && window && window->cursor().shape() == Qt::PointingHandCursor)
        window->unsetCursor();
}

} // namespace zv
