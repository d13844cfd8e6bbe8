#include "components/GlassPillItem.h"

#include "components/IconView.h"
#include "components/MaterialItem.h"
#include "components/Materials.h"
#include "components/NearestEnvironment.h"
#include "components/TextLine.h"
#include "components/TextStyle.h"

#include <QPainter>
#include <QQuickWindow>
#include <QTextLayout>

#include <cmath>

namespace zv {

namespace detail_GlassPillItem {

constexpr qreal inset = GlassPillFace::kInset;
constexpr qreal spacing = 8;
constexpr qreal iconSize = 15;
constexpr qreal chevronSize = 11;
constexpr qreal chevronOpacity = 0.8;

void paintIcon(QPainter* painter, const QString& name, QPointF origin, qreal side, qreal dpr) {
    const std::optional<ZVIcon> icon = fromRaw<ZVIcon>(name);
    if (!icon)
        return;
    QImage image = renderIcon(*icon, int(std::lround(side * dpr)), Qt::white);
    if (image.isNull())
        return;
    image.setDevicePixelRatio(dpr);
    painter->drawImage(origin, image);
}

// The captions' font, made once.
const QFont& captionFont() {
    static const QFont* const made = new QFont(textItemFont(ZVTextStyle::label()));
    return *made;
}

// The pills' captions are a few words in one font, laid out again whenever the hero is made
// afresh (each time the main window opens): each is shaped once and its glyphs kept (main thread
// only). Another font, or a change of the application's fonts, lays them out anew.
const TextLine& laidOutCaption(const QString& caption, const QFont& font) {
    static auto* const captions = new KeptLines(256);
    return captions->line(caption, font);
}

QTextOption singleLine() {
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setUseDesignMetrics(true);
    return option;
}

// `text` cut to `width` with an ellipsis, as a Text item elides at its right end: as many
// graphemes as fit before the ellipsis.
QString elidedRight(const QString& text, const QFont& font, qreal width) {
    const qreal available = width - layOutLine(QString(QChar(0x2026)), font).width;
    if (available < 0)
        return QString(QChar(0x2026));
    QTextLayout layout(text, font);
    layout.setTextOption(singleLine());
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(1e6);
    layout.endLayout();
    int pos = 0;
    int next = 0;
    do {
        pos = next;
        next = layout.nextCursorPosition(pos);
    } while (next < text.size() && line.cursorToX(next) < available);
    return text.left(pos) + QChar(0x2026);
}

} // namespace detail_GlassPillItem

// The keys as a compact row of caps on the picture lays them out, in the leading room: 10 in
// from the leading end, centred vertically as a centre anchor centres them.
void GlassPillFace::layOutKeys(const DictationShortcut& shortcut, const QString& placeholder, qreal height,
                               bool dark, const ZVEnv* env) {
    ZVKeycapRow::Layout keys = ZVKeycapRow::layOut(shortcut, placeholder, true, 0, 4, true, false);
    keysLook_ = ZVKeycapRow::lookOf(true, false, true, false, dark, keys.size.height(), env);
    const QPointF at(kInset, anchoredCentre(height, keys.size.height()));
    keyCaps_ = std::move(keys.caps);
    const qreal margin = keysLook_.margin;
    keysRect_ =
        keyCaps_.empty() ? QRectF() : QRectF(at, keys.size).adjusted(-margin, -margin, margin, margin);
    leadingWidth = keys.size.width();
}

// Icon (or the leading room), caption and chevron in a row 8 apart, 10 in from the leading end,
// each centred vertically; the pill is the row and 21 more wide.
qreal GlassPillFace::layOut(qreal height) {
    using namespace detail_GlassPillItem;
    // As a row places them: a part without width takes no place and no spacing.
    qreal x = inset;
    bool first = true;
    const auto place = [&](qreal partWidth) {
        if (partWidth <= 0)
            return x;
        if (!first)
            x += spacing;
        first = false;
        const qreal at = x;
        x += partWidth;
        return at;
    };
    if (!iconName.isEmpty())
        place(iconSize);
    else
        place(leadingWidth);
    // The caption in white on one line, cut with an ellipsis beyond its cap.
    const QFont& font = captionFont();
    // Taken out before another caption is looked up, which may move the kept ones.
    const TextLine& line = laidOutCaption(caption, font);
    const qreal naturalWidth = line.width;
    captionHeight_ = line.height;
    captionGlyphs_ = line.glyphs;
    captionShown_ = caption;
    captionFont_ = font;
    captionWidth_ = std::min(naturalWidth, captionCap);
    captionElided_ = naturalWidth > captionCap;
    if (captionElided_) {
        captionShown_ = elidedRight(caption, font, captionCap);
        captionGlyphs_ = laidOutCaption(captionShown_, font).glyphs;
    }
    captionAt_ = QPointF(place(captionWidth_), anchoredCentre(height, captionHeight_));
    if (chevron)
        chevronX_ = place(chevronSize);
    width_ = x - inset + 21;
    return width_;
}

void GlassPillFace::addTo(PictureKey& key, bool lit, const ZVEnv* env, qreal dpr) const {
    key.add(dpr);
    if (env)
        key.add(int(env->surfaceTheme()))
            .add(int(env->glassLayer()))
            .add(int(env->scheme()))
            .add(env->reduceTransparency());
    else
        key.add(-1);
    key.add(lit).add(iconName).add(captionWidth_).add(captionShown_).add(captionFont_);
    key.add(captionAt_.x()).add(captionAt_.y()).add(chevron).add(chevronX_);
    // The keys' picture: kept pictures are never changed, and each has a number of its own.
    if (!keyCaps_.empty())
        key.add(keysPicture(dpr).cacheKey()).add(keysRect_.x()).add(keysRect_.y());
}

void GlassPillFace::paint(QPainter* painter, QSizeF size, bool lit, const ZVEnv* env, qreal dpr) const {
    using namespace detail_GlassPillItem;
    // The glass filling the pill, its shadows inside the pill's bounds.
    const MaterialContext context = materialContext(env);
    const MaterialPlan plan =
        materialPlan(lit ? MaterialStyle::imageGlassHover : MaterialStyle::imageGlass, std::nullopt, context);
    const qreal margin = shadowExtent(plan.shadows);
    const QSizeF shape(size.width() - 2 * margin, size.height() - 2 * margin);
    if (shape.width() > 0 && shape.height() > 0) {
        const QImage surface = materialSurface(plan, shape, ZVGlassPill::kRadius, dpr);
        painter->drawImage(QRectF(0, 0, surface.width() / dpr, surface.height() / dpr), surface);
    }
    if (!iconName.isEmpty())
        paintIcon(painter, iconName, QPointF(inset, std::round(anchoredCentre(size.height(), iconSize))),
                  iconSize, dpr);
    if (captionWidth_ > 0) {
        painter->setPen(Qt::white);
        for (const QGlyphRun& glyphs : captionGlyphs_)
            painter->drawGlyphRun(captionAt_, glyphs);
    }
    if (chevron) {
        painter->save();
        painter->setOpacity(chevronOpacity);
        paintIcon(painter, QStringLiteral("zv-chevron-down"),
                  QPointF(chevronX_, std::round(anchoredCentre(size.height(), chevronSize))), chevronSize,
                  dpr);
        painter->restore();
    }
    // The keys last, over the glass, as the row of caps they stand for would lie on the pill.
    if (!keyCaps_.empty()) {
        const QImage keys = keysPicture(dpr);
        if (!keys.isNull())
            painter->drawImage(keysRect_.topLeft(), keys);
    }
}

// The keys' caps as a row of them draws them, on a picture of their own.
QImage GlassPillFace::keysPicture(qreal dpr) const {
    return ZVKeycapRow::picture(keyCaps_, keysLook_, keysRect_.size(), dpr);
}

ZVGlassPill::ZVGlassPill(QQuickItem* parent) : ZVPaintedControl(parent, 1.0) {}

ZVGlassPill::~ZVGlassPill() = default;

void ZVGlassPill::setIconName(const QString& name) {
    if (face_.iconName == name)
        return;
    face_.iconName = name;
    Q_EMIT iconNameChanged();
    relayout();
    update();
}

void ZVGlassPill::setCaption(const QString& caption) {
    if (face_.caption == caption)
        return;
    face_.caption = caption;
    accessibility_.setName(caption);
    Q_EMIT captionChanged();
    relayout();
}

void ZVGlassPill::setAccessibleDescription(const QString& description) {
    if (description_ == description)
        return;
    description_ = description;
    if (isComponentComplete())
        accessibility_.setDescription(description_);
    Q_EMIT accessibleDescriptionChanged();
}

void ZVGlassPill::setLeadingWidth(qreal width) {
    if (qFuzzyCompare(face_.leadingWidth, width))
        return;
    face_.leadingWidth = width;
    Q_EMIT leadingWidthChanged();
    relayout();
}

void ZVGlassPill::setLeadingItem(QQuickItem* item) {
    if (leadingItem_ == item)
        return;
    if (leadingItem_)
        disconnect(leadingItem_, nullptr, this, nullptr);
    leadingItem_ = item;
    if (item) {
        connect(item, &QQuickItem::implicitWidthChanged, this, &ZVGlassPill::placeLeadingItem);
        connect(item, &QQuickItem::heightChanged, this, &ZVGlassPill::placeLeadingItem);
    }
    placeLeadingItem();
    Q_EMIT leadingItemChanged();
}

void ZVGlassPill::placeLeadingItem() {
    if (!leadingItem_)
        return;
    setLeadingWidth(leadingItem_->implicitWidth());
    leadingItem_->setPosition(
        QPointF(detail_GlassPillItem::inset, anchoredCentre(height(), leadingItem_->height())));
}

void ZVGlassPill::setCaptionCap(qreal cap) {
    if (qFuzzyCompare(face_.captionCap, cap))
        return;
    face_.captionCap = cap;
    Q_EMIT captionCapChanged();
    relayout();
}

void ZVGlassPill::setOpen(bool open) {
    if (open_ == open)
        return;
    open_ = open;
    Q_EMIT openChanged();
    updateLit();
}

void ZVGlassPill::setChevron(bool on) {
    if (face_.chevron == on)
        return;
    face_.chevron = on;
    Q_EMIT chevronChanged();
    relayout();
    update();
}

// Sized as QML begins making it: an item counts as complete until then, and a size given in the
// constructor would have it lay its caption out before it has one.
void ZVGlassPill::classBegin() {
    ZVPaintedControl::classBegin();
    setImplicitSize(2 * detail_GlassPillItem::inset + 1, kHeight);
}

void ZVGlassPill::componentComplete() {
    // A pill stays in the hero that made it.
    shareEnvironment(nearestEnvironment(this));
    ZVPaintedControl::componentComplete();
    accessibility_.attachWhenActive(this, QAccessible::Button);
    accessibility_.setName(face_.caption);
    if (!description_.isEmpty())
        accessibility_.setDescription(description_);
    accessibility_.connectAction(SIGNAL(pressAction()), this, SLOT(click()));
    relayout();
}

void ZVGlassPill::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    ZVPaintedControl::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.height() != oldGeometry.height()) {
        relayout();
        placeLeadingItem();
    }
}

void ZVGlassPill::relayout() {
    if (!isComponentComplete())
        return;
    layout_.run([this] {
        setImplicitWidth(face_.layOut(height()));
        update();
    });
}

void ZVGlassPill::hoverChange() {
    updateLit();
}

void ZVGlassPill::envChange() {
    update();
}

void ZVGlassPill::updateLit() {
    const bool lit = open_ || hovered();
    if (lit_ == lit)
        return;
    lit_ = lit;
    Q_EMIT litChanged();
    update();
}

void ZVGlassPill::click() {
    Q_EMIT clicked();
}

// Everything `paint` below reads.
QByteArray ZVGlassPill::pictureKey() const {
    PictureKey key;
    face_.addTo(key, lit_, env(), window() ? window()->effectiveDevicePixelRatio() : 1.0);
    return key.take();
}

void ZVGlassPill::paint(QPainter* painter) {
    face_.paint(painter, size(), lit_, env(), window() ? window()->effectiveDevicePixelRatio() : 1.0);
}

} // namespace zv
