#include "components/NavRowItem.h"

#include <QHoverEvent>

#include "components/ComposedItem.h"
#include "components/Env.h"
#include "components/IconView.h"
#include "components/MaterialItem.h"
#include "components/Materials.h"
#include "components/Palette.h"
#include "components/TextStyle.h"

#include <QEasingCurve>
#include <QPainter>
#include <QQuickWindow>
#include <QVariantAnimation>

#include <cmath>

namespace zv {

namespace detail_NavRowItem {

constexpr qreal iconX = 12;
constexpr qreal iconSize = 18;
constexpr qreal titleX = iconX + iconSize + 11;
constexpr qreal externalSize = 12;
constexpr qreal externalInset = 12;

// Draws `name` fitted into a square of `side` at `origin`, as an icon item of that size does.
void paintIcon(QPainter* painter, const QString& name, QPointF origin, qreal side, const QColor& color,
               qreal dpr) {
    const std::optional<ZVIcon> icon = fromRaw<ZVIcon>(name);
    if (!icon)
        return;
    QImage image = renderIcon(*icon, int(std::lround(side * dpr)), color);
    if (image.isNull())
        return;
    image.setDevicePixelRatio(dpr);
    painter->drawImage(origin, image);
}

// The sidebars' titles are the same few words in one font, and they are laid out again whenever
// a sidebar is made afresh (the settings layer on every opening): each title is shaped once and
// its glyphs kept (main thread only). Another font, or a change of the application's fonts, lays
// them out anew.
const TextLine& laidOutTitle(const QString& title, const QFont& font) {
    static auto* const titles = new KeptLines(256);
    return titles->line(title, font);
}

// A row's picture key is built for every frame it is drawn in: its values go straight into
// one buffer.
template <class T> void appendRaw(ZVNavRow::KeyWords& key, const T& value) {
    key.append(reinterpret_cast<const char*>(&value), qsizetype(sizeof value));
}

void appendText(ZVNavRow::KeyWords& key, QStringView text) {
    appendRaw(key, text.size());
    key.append(reinterpret_cast<const char*>(text.data()), text.size() * qsizetype(sizeof(QChar)));
}

// The key of the font the titles are laid out in: rows share one font, whose key is worked out
// once (main thread only, as painting is).
const QByteArray& fontKey(const QFont& font) {
    static auto* const last = new QFont;
    static auto* const key = new QByteArray;
    if (key->isEmpty() || !(*last == font)) {
        *last = font;
        *key = PictureKey().add(font).take();
    }
    return *key;
}

} // namespace detail_NavRowItem

ZVNavRow::ZVNavRow(QQuickItem* parent) : ZVPaintedControl(parent, 0.55) {
    setTakesFocus(false);
    setImplicitHeight(kHeight);
}

ZVNavRow::~ZVNavRow() = default;

void ZVNavRow::setPaintedBy(QQuickItem* owner) {
    paintedBy_ = owner;
    setFlag(ItemHasContents, owner == nullptr);
}

void ZVNavRow::repaint() {
    if (paintedBy_)
        paintedBy_->update();
    else
        update();
}

void ZVNavRow::setDestination(const QString& destination) {
    if (destination_ == destination)
        return;
    destination_ = destination;
    Q_EMIT destinationChanged();
}

void ZVNavRow::setIconName(const QString& name) {
    if (iconName_ == name)
        return;
    iconName_ = name;
    Q_EMIT iconNameChanged();
    repaint();
}

void ZVNavRow::setTitle(const QString& title) {
    if (title_ == title)
        return;
    title_ = title;
    if (isComponentComplete())
        layOutTitle();
    accessibility_.setName(title_);
    Q_EMIT titleChanged();
}

void ZVNavRow::setIsActive(bool active) {
    if (active_ == active)
        return;
    active_ = active;
    accessibility_.setState("selected", active_);
    Q_EMIT isActiveChanged();
    followSelection();
    repaint();
}

void ZVNavRow::setIsExternal(bool external) {
    if (external_ == external)
        return;
    external_ = external;
    Q_EMIT isExternalChanged();
    repaint();
}

void ZVNavRow::componentComplete() {
    ZVPaintedControl::componentComplete();
    accessibility_.attachWhenActive(this, QAccessible::Button);
    accessibility_.setName(title_);
    accessibility_.setState("selected", active_);
    accessibility_.connectAction(SIGNAL(pressAction()), this, SLOT(click()));
    layOutTitle();
    followSelection();
}

void ZVNavRow::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    ZVPaintedControl::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.height() != oldGeometry.height())
        repaint();
}

void ZVNavRow::layOutTitle() {
    titleFont_ = textItemFont(ZVTextStyle::navLabel());
    titleFontKey_ = detail_NavRowItem::fontKey(titleFont_);
    titleLine_ = detail_NavRowItem::laidOutTitle(title_, titleFont_);
    repaint();
}

void ZVNavRow::envChange() {
    repaint();
}

void ZVNavRow::hoverChange() {
    followSelection();
}

bool ZVNavRow::pointerMovedInWindow(QPointF global) const {
    QQuickWindow* shownIn = window();
    if (!shownIn)
        return true;
    static const char* const moved = "_zv_navPointerMoved";
    static const char* const firstAt = "_zv_navPointerFirstAt";
    if (shownIn->property(moved).toBool())
        return true;
    const QVariant first = shownIn->property(firstAt);
    if (!first.isValid()) {
        shownIn->setProperty(firstAt, global);
        return false;
    }
    if (first.toPointF() == global)
        return false;
    shownIn->setProperty(moved, true);
    return true;
}

void ZVNavRow::hoverEnterEvent(QHoverEvent* event) {
    if (pointerMovedInWindow(event->globalPosition()))
        ZVPaintedControl::hoverEnterEvent(event);
}

void ZVNavRow::hoverMoveEvent(QHoverEvent* event) {
    if (pointerMovedInWindow(event->globalPosition()))
        ZVPaintedControl::hoverMoveEvent(event);
}

void ZVNavRow::click() {
    Q_EMIT clicked();
    if (clicks_)
        clicks_->rowClicked(this);
}

void ZVNavRow::followSelection() {
    const qreal target = active_ || hovered() ? 1.0 : 0.0;
    // Until the row has been shown there is nothing to fade from.
    const bool shown = isComponentComplete() && window() && window()->isVisible();
    if (!shown) {
        if (fade_)
            fade_->stop();
        setSelection(target);
        return;
    }
    if (!fade_) {
        if (qFuzzyCompare(selection_, target))
            return;
        fade_ = new QVariantAnimation(this);
        fade_->setDuration(kFadeMs);
        fade_->setEasingCurve(QEasingCurve::InOutQuad);
        connect(fade_, &QVariantAnimation::valueChanged, this,
                [this](const QVariant& value) { setSelection(value.toReal()); });
    }
    fade_->stop();
    fade_->setStartValue(selection_);
    fade_->setEndValue(target);
    fade_->start();
}

void ZVNavRow::setSelection(qreal selection) {
    if (qFuzzyCompare(selection_ + 1, selection + 1))
        return;
    selection_ = selection;
    Q_EMIT selectionChanged();
    repaint();
}

// Everything `paint` below reads, each value in a fixed width or after its length.
void ZVNavRow::addToKey(KeyWords& key) const {
    using namespace detail_NavRowItem;
    appendRaw(key, dark());
    appendRaw(key, window() ? window()->effectiveDevicePixelRatio() : 1.0);
    appendRaw(key, selection_);
    if (ZVEnv* environment = env()) {
        appendRaw(key, true);
        appendRaw(key, int(environment->surfaceTheme()));
        appendRaw(key, int(environment->glassLayer()));
        appendRaw(key, environment->reduceTransparency());
    } else {
        appendRaw(key, false);
    }
    appendText(key, iconName_);
    appendRaw(key, active_);
    appendRaw(key, external_);
    appendText(key, title_);
    // The font's key, worked out as the title was laid out in it.
    appendRaw(key, titleFontKey_.size());
    key.append(titleFontKey_.constData(), titleFontKey_.size());
}

QByteArray ZVNavRow::pictureKey() const {
    KeyWords key;
    addToKey(key);
    return QByteArray(key.constData(), key.size());
}

void ZVNavRow::paint(QPainter* painter) {
    using namespace detail_NavRowItem;
    const ColorScheme scheme = dark() ? ColorScheme::dark : ColorScheme::light;
    const qreal dpr = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    if (selection_ > 0) {
        // The selected material filling the row, its shadows inside the row's bounds.
        MaterialContext context = materialContext(env());
        context.scheme = scheme;
        const MaterialPlan plan = materialPlan(MaterialStyle::selected, std::nullopt, context);
        const qreal margin = shadowExtent(plan.shadows);
        const QSizeF shape(width() - 2 * margin, height() - 2 * margin);
        if (shape.width() > 0 && shape.height() > 0) {
            const QImage surface = materialSurface(plan, shape, kRadius, dpr);
            painter->save();
            painter->setOpacity(selection_);
            painter->drawImage(QRectF(0, 0, surface.width() / dpr, surface.height() / dpr), surface);
            painter->restore();
        }
    }
    const PaletteColors& colors = paletteColors(scheme);
    paintIcon(painter, iconName_, QPointF(iconX, std::round(anchoredCentre(height(), iconSize))), iconSize,
              active_ ? colors.zvTextPrimary : colors.zvTextSecondary, dpr);
    if (external_)
        paintIcon(painter, QStringLiteral("zv-arrow-up-right"),
                  QPointF(width() - externalInset - externalSize,
                          std::round(anchoredCentre(height(), externalSize))),
                  externalSize, colors.zvTextSecondary, dpr);
    // The title where a Text item of the label's style would stand: at the title's inset, its
    // line centred on the row.
    if (!titleLine_.glyphs.isEmpty()) {
        painter->setPen(ZVPalette::forScheme(scheme)->color(ZVTextStyle::navLabel().color()));
        const QPointF origin(titleX, anchoredCentre(height(), titleLine_.height));
        for (const QGlyphRun& glyphs : titleLine_.glyphs)
            painter->drawGlyphRun(origin, glyphs);
    }
}

} // namespace zv
