#include "components/ToggleItem.h"

#include "components/Palette.h"

#include <QEasingCurve>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QQuickWindow>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace zv {

namespace detail_ToggleItem {

QColor mix(const QColor& from, const QColor& to, qreal t) {
    const auto lerp = [t](float a, float b) { return a + (b - a) * float(t); };
    return QColor::fromRgbF(lerp(from.redF(), to.redF()), lerp(from.greenF(), to.greenF()),
                            lerp(from.blueF(), to.blueF()), lerp(from.alphaF(), to.alphaF()));
}

} // namespace detail_ToggleItem

ZVSwitch::ZVSwitch(QQuickItem* parent) : ZVPaintedControl(parent, 0.5) {
    setImplicitSize(kWidth, kHeight);
}

ZVSwitch::~ZVSwitch() = default;

void ZVSwitch::setChecked(bool checked) {
    if (checked_ == checked)
        return;
    checked_ = checked;
    accessibility_.setState("checked", checked_);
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

void ZVSwitch::componentComplete() {
    ZVPaintedControl::componentComplete();
    accessibility_.attachWhenActive(this, QAccessible::CheckBox);
    accessibility_.setState("checkable", true);
    accessibility_.setState("checked", checked_);
    accessibility_.connectAction(SIGNAL(toggleAction()), this, SLOT(click()));
    accessibility_.connectAction(SIGNAL(pressAction()), this, SLOT(click()));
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

namespace detail_ToggleItem {

void drawSwitch(QPainter* painter, bool dark, qreal travel, qreal position) {
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(ZVSwitch::trackColor(dark, travel));
    painter->drawRoundedRect(QRectF(0, 0, ZVSwitch::kWidth, ZVSwitch::kHeight), ZVSwitch::kHeight / 2,
                             ZVSwitch::kHeight / 2);

    const qreal x = 2 + position * (ZVSwitch::kWidth - ZVSwitch::kKnob - 4);
    painter->setBrush(Qt::white);
    painter->setPen(QPen(QColor::fromRgbF(0, 0, 0, 0.12f), 0.5));
    painter->drawEllipse(QRectF(x + 0.25, 2.25, ZVSwitch::kKnob - 0.5, ZVSwitch::kKnob - 0.5));
}

// A switch at rest, on or off, drawn once per scheme and pixel ratio and shared by every switch
// (main thread only): pages hold many.
const QImage& restingSwitch(bool dark, bool on, qreal dpr) {
    static QHash<QString, QImage> drawn;
    const QString key = QStringLiteral("%1/%2/%3").arg(int(dark)).arg(int(on)).arg(dpr);
    auto found = drawn.find(key);
    if (found == drawn.end()) {
        QImage image(QSize(int(std::ceil(ZVSwitch::kWidth * dpr)), int(std::ceil(ZVSwitch::kHeight * dpr))),
                     QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(dpr);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        drawSwitch(&painter, dark, on ? 1 : 0, on ? 1 : 0);
        painter.end();
        found = drawn.insert(key, image);
    }
    return *found;
}

} // namespace detail_ToggleItem

void ZVSwitch::paint(QPainter* painter) {
    if (travel_ == 0 || travel_ == 1) {
        const qreal dpr = window() ? window()->effectiveDevicePixelRatio() : 1.0;
        painter->drawImage(QPointF(0, 0), detail_ToggleItem::restingSwitch(dark(), travel_ == 1, dpr));
        return;
    }
    detail_ToggleItem::drawSwitch(painter, dark(), travel_, position());
}

} // namespace zv
