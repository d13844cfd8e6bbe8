#include "components/ToggleItem.h"

#include "components/Env.h"
#include "components/HoverCursor.h"
#include "components/Palette.h"

#include <QEasingCurve>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>

#include <algorithm>

namespace zv {

namespace detail_ToggleItem {

QColor mix(const QColor& from, const QColor& to, qreal t) {
    const auto lerp = [t](float a, float b) { return a + (b - a) * float(t); };
    return QColor::fromRgbF(lerp(from.redF(), to.redF()), lerp(from.greenF(), to.greenF()),
                            lerp(from.blueF(), to.blueF()), lerp(from.alphaF(), to.alphaF()));
}

} // namespace detail_ToggleItem

ZVSwitch::ZVSwitch(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
    setImplicitSize(kWidth, kHeight);
    setAcceptedMouseButtons(Qt::LeftButton);
    setAcceptHoverEvents(true);
    setActiveFocusOnTab(true);
    cursor_ = new HoverCursorState(this);
    cursor_->setItem(this);
}

ZVSwitch::~ZVSwitch() = default;

void ZVSwitch::setChecked(bool checked) {
    if (checked_ == checked)
        return;
    checked_ = checked;
    Q_EMIT checkedChanged();
    const qreal target = checked ? 1 : 0;
    // Set up front (and before the item is complete) the switch takes its place at once.
    if (!isComponentComplete() || !isVisible() || !window()) {
        if (slide_)
            slide_->stop();
        travel_ = target;
        Q_EMIT positionChanged();
        update();
        return;
    }
    if (!slide_) {
        slide_ = new QVariantAnimation(this);
        slide_->setDuration(kAnimationMs);
        connect(slide_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
            travel_ = value.toReal();
            Q_EMIT positionChanged();
            update();
        });
    }
    slide_->stop();
    slide_->setStartValue(travel_);
    slide_->setEndValue(target);
    slide_->start();
}

qreal ZVSwitch::position() const {
    return QEasingCurve(QEasingCurve::InOutQuad).valueForProgress(travel_);
}

void ZVSwitch::toggle() {
    setChecked(!checked_);
}

void ZVSwitch::click() {
    toggle();
    Q_EMIT toggled();
    Q_EMIT clicked();
}

QColor ZVSwitch::trackColor(bool dark, qreal travel) {
    const PaletteColors& colors = paletteColors(dark ? ColorScheme::dark : ColorScheme::light);
    QColor off = colors.zvInkWash;
    off.setAlphaF(0.16f);
    return detail_ToggleItem::mix(off, colors.zvControlAccent, std::clamp(travel, 0.0, 1.0));
}

void ZVSwitch::paint(QPainter* painter) {
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(trackColor(env_ && env_->dark(), travel_));
    painter->drawRoundedRect(QRectF(0, 0, kWidth, kHeight), kHeight / 2, kHeight / 2);

    const qreal x = 2 + position() * (kWidth - kKnob - 4);
    painter->setBrush(Qt::white);
    painter->setPen(QPen(QColor::fromRgbF(0, 0, 0, 0.12f), 0.5));
    painter->drawEllipse(QRectF(x + 0.25, 2.25, kKnob - 0.5, kKnob - 0.5));
}

void ZVSwitch::componentComplete() {
    QQuickPaintedItem::componentComplete();
    env_ = ZVEnv::of(this);
    if (env_) {
        connect(env_, &ZVEnv::changed, this, &ZVSwitch::envChanged);
        envChanged();
    }
}

void ZVSwitch::envChanged() {
    cursor_->setPaused(env_ && env_->hoverPause());
    update();
}

void ZVSwitch::itemChange(ItemChange change, const ItemChangeData& value) {
    QQuickPaintedItem::itemChange(change, value);
    if (change == ItemEnabledHasChanged) {
        setOpacity(isEnabled() ? 1.0 : 0.5);
        cursor_->setEnabled(isEnabled());
        if (!isEnabled())
            setPressed(false);
    }
}

void ZVSwitch::setPressed(bool pressed) {
    if (pressed_ == pressed)
        return;
    pressed_ = pressed;
    Q_EMIT pressedChanged();
}

void ZVSwitch::setHovered(bool hovered, QPointF position) {
    if (hovered_ != hovered) {
        hovered_ = hovered;
        Q_EMIT hoveredChanged();
    }
    cursor_->setPosition(position);
    cursor_->setHovered(hovered);
}

void ZVSwitch::mousePressEvent(QMouseEvent* event) {
    event->accept();
    forceActiveFocus(Qt::MouseFocusReason);
    setPressed(true);
}

void ZVSwitch::mouseMoveEvent(QMouseEvent* event) {
    event->accept();
    setPressed(contains(event->position()));
}

void ZVSwitch::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    const bool inside = pressed_ && contains(event->position());
    setPressed(false);
    if (inside)
        click();
}

void ZVSwitch::mouseUngrabEvent() {
    setPressed(false);
}

void ZVSwitch::hoverEnterEvent(QHoverEvent* event) {
    setHovered(true, event->position());
}

void ZVSwitch::hoverMoveEvent(QHoverEvent* event) {
    setHovered(true, event->position());
}

void ZVSwitch::hoverLeaveEvent(QHoverEvent* event) {
    setHovered(false, event->position());
}

void ZVSwitch::keyPressEvent(QKeyEvent* event) {
    if (event->key() != Qt::Key_Space || event->isAutoRepeat())
        return QQuickPaintedItem::keyPressEvent(event);
    event->accept();
    setPressed(true);
}

void ZVSwitch::keyReleaseEvent(QKeyEvent* event) {
    if (event->key() != Qt::Key_Space || event->isAutoRepeat())
        return QQuickPaintedItem::keyReleaseEvent(event);
    event->accept();
    if (!pressed_)
        return;
    setPressed(false);
    click();
}

} // namespace zv
