#include "components/PaintedControl.h"

#include "components/Env.h"
#include "components/HoverCursor.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace zv {

ZVPaintedControl::ZVPaintedControl(QQuickItem* parent, qreal disabledOpacity)
    : ZVWindowPaintedItem(parent), disabledOpacity_(disabledOpacity) {
    setAntialiasing(true);
    setAcceptedMouseButtons(Qt::LeftButton);
    setAcceptHoverEvents(true);
    setActiveFocusOnTab(true);
}

ZVPaintedControl::~ZVPaintedControl() = default;

bool ZVPaintedControl::dark() const {
    return env_ && env_->dark();
}

void ZVPaintedControl::setTakesFocus(bool on) {
    takesFocus_ = on;
    setActiveFocusOnTab(on);
}

void ZVPaintedControl::componentComplete() {
    ZVWindowPaintedItem::componentComplete();
    if (!env_)
        env_ = ZVEnv::of(this);
    if (env_) {
        if (!relayed_)
            connect(env_, &ZVEnv::changed, this, &ZVPaintedControl::environmentChanged);
        environmentChanged();
    }
}

void ZVPaintedControl::environmentChanged() {
    if (cursor_)
        cursor_->setPaused(env_ && env_->hoverPause());
    envChange();
    update();
}

void ZVPaintedControl::itemChange(ItemChange change, const ItemChangeData& value) {
    ZVWindowPaintedItem::itemChange(change, value);
    if (change == ItemEnabledHasChanged) {
        setOpacity(isEnabled() ? 1.0 : disabledOpacity_);
        if (cursor_)
            cursor_->setEnabled(isEnabled());
        if (!isEnabled())
            setPressed(false);
    }
}

void ZVPaintedControl::setPressed(bool pressed) {
    if (pressed_ == pressed)
        return;
    pressed_ = pressed;
    Q_EMIT pressedChanged();
}

void ZVPaintedControl::setHovered(bool hovered, QPointF position) {
    if (hovered_ != hovered) {
        hovered_ = hovered;
        hoverChange();
        Q_EMIT hoveredChanged();
        update();
    }
    // The cursor's state is made when the pointer first comes over the control: pages hold many
    // controls the pointer never visits.
    if (!cursor_ && !hovered)
        return;
    if (!cursor_) {
        cursor_ = new HoverCursorState(this);
        cursor_->setItem(this);
        cursor_->setEnabled(isEnabled());
        cursor_->setPaused(env_ && env_->hoverPause());
    }
    cursor_->setPosition(position);
    cursor_->setHovered(hovered);
}

void ZVPaintedControl::mousePressEvent(QMouseEvent* event) {
    event->accept();
    if (takesFocus_)
        forceActiveFocus(Qt::MouseFocusReason);
    setPressed(true);
}

void ZVPaintedControl::mouseMoveEvent(QMouseEvent* event) {
    event->accept();
    setPressed(contains(event->position()));
}

void ZVPaintedControl::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    const bool inside = pressed_ && contains(event->position());
    setPressed(false);
    if (inside)
        activate();
}

void ZVPaintedControl::mouseUngrabEvent() {
    setPressed(false);
}

void ZVPaintedControl::hoverEnterEvent(QHoverEvent* event) {
    setHovered(true, event->position());
}

void ZVPaintedControl::hoverMoveEvent(QHoverEvent* event) {
    setHovered(true, event->position());
}

void ZVPaintedControl::hoverLeaveEvent(QHoverEvent* event) {
    setHovered(false, event->position());
}

void ZVPaintedControl::keyPressEvent(QKeyEvent* event) {
    if (event->key() != Qt::Key_Space || event->isAutoRepeat())
        return ZVWindowPaintedItem::keyPressEvent(event);
    event->accept();
    setPressed(true);
}

void ZVPaintedControl::keyReleaseEvent(QKeyEvent* event) {
    if (event->key() != Qt::Key_Space || event->isAutoRepeat())
        return ZVWindowPaintedItem::keyReleaseEvent(event);
    event->accept();
    if (!pressed_)
        return;
    setPressed(false);
    activate();
}

} // namespace zv
