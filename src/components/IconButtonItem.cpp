#include "components/IconButtonItem.h"

#include "components/Env.h"
#include "components/IconView.h"
#include "components/Palette.h"
#include "components/ViewTimers.h"

#include <QEasingCurve>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QVariantAnimation>

#include <cmath>

namespace zv {

namespace detail_IconButtonItem {

// The tooltip of every glyph button of an engine, compiled once.
QQmlComponent* tooltipComponent(QQmlEngine* engine) {
    static const QString name = QStringLiteral("zvGlyphButtonTooltip");
    if (auto* existing = engine->findChild<QQmlComponent*>(name, Qt::FindDirectChildrenOnly))
        return existing;
    auto* component = new QQmlComponent(engine, engine);
    component->setObjectName(name);
    component->setData("import ZelvanVoice.Components\nZVIconHoverTooltip { external: true }\n",
                       QUrl(QStringLiteral("qrc:/zv/GlyphButtonTooltip.qml")));
    return component;
}

} // namespace detail_IconButtonItem

ZVGlyphButton::ZVGlyphButton(QQuickItem* parent) : ZVPaintedControl(parent, 0.55) {
    setImplicitSize(size_, size_);
}

ZVGlyphButton::~ZVGlyphButton() = default;

void ZVGlyphButton::setIconName(const QString& name) {
    if (iconName_ == name)
        return;
    iconName_ = name;
    Q_EMIT iconNameChanged();
    update();
}

void ZVGlyphButton::setTooltip(const QString& tooltip) {
    if (tooltip_ == tooltip)
        return;
    tooltip_ = tooltip;
    if (tip_)
        tip_->setProperty("text", tooltip_);
    accessibility_.setName(tooltip_);
    Q_EMIT tooltipChanged();
}

void ZVGlyphButton::setSize(qreal size) {
    if (qFuzzyCompare(size_, size))
        return;
    size_ = size;
    setImplicitSize(size, size);
    Q_EMIT sizeChanged();
    update();
}

qreal ZVGlyphButton::glyphSize() const {
    return glyphSize_ ? *glyphSize_ : (size_ >= 30 ? 17 : 15);
}

void ZVGlyphButton::setGlyphSize(qreal size) {
    if (glyphSize_ && qFuzzyCompare(*glyphSize_, size))
        return;
    glyphSize_ = size;
    Q_EMIT sizeChanged();
    update();
}

void ZVGlyphButton::resetGlyphSize() {
    if (!glyphSize_)
        return;
    glyphSize_.reset();
    Q_EMIT sizeChanged();
    update();
}

QColor ZVGlyphButton::tint() const {
    if (tint_)
        return *tint_;
    return paletteColors(dark() ? ColorScheme::dark : ColorScheme::light).zvTextSecondary;
}

void ZVGlyphButton::setTint(const QColor& tint) {
    if (tint_ == tint)
        return;
    tint_ = tint;
    Q_EMIT tintChanged();
    update();
}

void ZVGlyphButton::resetTint() {
    if (!tint_)
        return;
    tint_.reset();
    Q_EMIT tintChanged();
    update();
}

void ZVGlyphButton::setStrongOnHover(bool on) {
    if (strongOnHover_ == on)
        return;
    strongOnHover_ = on;
    Q_EMIT tintChanged();
    update();
}

void ZVGlyphButton::setWashed(bool washed) {
    if (washed_ == washed)
        return;
    washed_ = washed;
    Q_EMIT washedChanged();
    update();
}

void ZVGlyphButton::setConfirmIcon(const QString& icon) {
    if (confirmIcon_ == icon)
        return;
    confirmIcon_ = icon;
    // Only a button with a confirmation icon confirms: the flash is made for the first one.
    if (!flash_ && !icon.isEmpty()) {
        flash_ = new ZVConfirmFlash(this);
        connect(flash_, &ZVConfirmFlash::confirmedChanged, this, [this] {
            Q_EMIT confirmedChanged();
            update();
        });
    }
    if (flash_)
        flash_->setArmed(!icon.isEmpty());
    Q_EMIT confirmIconChanged();
    update();
}

bool ZVGlyphButton::confirmed() const {
    return flash_ && flash_->confirmed();
}

QString ZVGlyphButton::shownIcon() const {
    return confirmed() && !confirmIcon_.isEmpty() ? confirmIcon_ : iconName_;
}

QColor ZVGlyphButton::shownColor() const {
    const PaletteColors& colors = paletteColors(dark() ? ColorScheme::dark : ColorScheme::light);
    if (confirmed())
        return colors.zvAccent;
    if (hovered() && strongOnHover_)
        return colors.zvTextPrimary;
    return tint();
}

void ZVGlyphButton::componentComplete() {
    ZVPaintedControl::componentComplete();
    accessibility_.attachWhenActive(this, QAccessible::Button);
    accessibility_.setName(tooltip_);
    accessibility_.connectAction(SIGNAL(pressAction()), this, SLOT(click()));
}

void ZVGlyphButton::click() {
    Q_EMIT clicked();
    Q_EMIT activated();
    if (flash_)
        flash_->trigger();
}

void ZVGlyphButton::paint(QPainter* painter) {
    if (washed_ && wash_ > 0) {
        QColor wash = paletteColors(dark() ? ColorScheme::dark : ColorScheme::light).zvInkWash;
        wash.setAlphaF(wash.alphaF() * float(kWashOpacity * wash_));
        const qreal radius = size_ >= 30 ? 8 : 7;
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(wash);
        painter->drawRoundedRect(QRectF(0, 0, width(), height()), radius, radius);
    }
    const std::optional<ZVIcon> icon = fromRaw<ZVIcon>(shownIcon());
    if (!icon)
        return;
    const qreal dpr = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    const qreal side = std::min({glyphSize(), width(), height()});
    QImage image = renderIcon(*icon, int(std::lround(side * dpr)), shownColor());
    if (image.isNull())
        return;
    image.setDevicePixelRatio(dpr);
    // Centred on whole pixels, where an icon item of the glyph's size anchored in the middle sits.
    const QPointF origin(std::round((width() - glyphSize()) / 2) + (glyphSize() - side) / 2,
                         std::round((height() - glyphSize()) / 2) + (glyphSize() - side) / 2);
    painter->drawImage(origin, image);
}

void ZVGlyphButton::envChange() {
    if (!tint_)
        Q_EMIT tintChanged();
}

void ZVGlyphButton::hoverChange() {
    if (hovered() && !tip_)
        makeTooltip();
    if (tip_)
        tip_->setProperty("hoveredBy", hovered());
    if (!washed_)
        return;
    if (!washFade_) {
        washFade_ = new QVariantAnimation(this);
        washFade_->setDuration(kWashMs);
        washFade_->setEasingCurve(QEasingCurve::InOutQuad);
        connect(washFade_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
            wash_ = value.toReal();
            update();
        });
    }
    washFade_->stop();
    washFade_->setStartValue(wash_);
    washFade_->setEndValue(hovered() ? 1.0 : 0.0);
    washFade_->start();
}

void ZVGlyphButton::makeTooltip() {
    // A button that a control made in C++ has no context of its own: the tooltip takes the
    // control's.
    QQmlContext* context = nullptr;
    for (QQuickItem* at = this; at && !context; at = at->parentItem())
        context = qmlContext(at);
    QQmlEngine* engine = context ? context->engine() : nullptr;
    if (!engine)
        return;
    QQmlComponent* component = detail_IconButtonItem::tooltipComponent(engine);
    if (!component->isReady())
        return;
    QObject* object = component->beginCreate(context);
    auto* item = qobject_cast<QQuickItem*>(object);
    if (!item) {
        delete object;
        return;
    }
    QQmlEngine::setObjectOwnership(item, QQmlEngine::CppOwnership);
    item->setParent(this);
    item->setParentItem(this);
    item->setProperty("text", tooltip_);
    component->completeCreate();
    tip_ = item;
}

} // namespace zv
