#include "components/SidebarColumnItem.h"

#include "components/ComposedItem.h"
#include "components/Env.h"
#include "components/FillPicture.h"
#include "components/IconView.h"
#include "components/NearestEnvironment.h"
#include "components/Palette.h"
#include "components/TextStyle.h"

#include <QImage>
#include <QPainter>
#include <QQuickWindow>
#include <QRegion>
#include <QSGRendererInterface>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace zv {

namespace detail_SidebarColumnItem {

// The name is the same in every window: shaped once and its glyphs kept (main thread only),
// laid out anew in another font or once the application's fonts change.
const TextLine& laidOutName(const QString& name, const QFont& font) {
    static auto* const names = new KeptLines(8);
    return names->line(name, font);
}

} // namespace detail_SidebarColumnItem

ZVSidebarColumn::ZVSidebarColumn(QQuickItem* parent) : ZVWindowPaintedItem(parent) {
    // The name stands where a label of its own would: drawn from its exact place.
    setWholePixelPlacement(false);
    // Its fill covers all of it: the window draws nothing below it.
    setOpaquePainting(true);
}

void ZVSidebarColumn::setText(const QString& text) {
    if (text_ == text)
        return;
    text_ = text;
    if (isComponentComplete())
        layOut();
    Q_EMIT textChanged();
}

void ZVSidebarColumn::componentComplete() {
    ZVWindowPaintedItem::componentComplete();
    env_ = nearestEnvironment(this);
    if (env_)
        connect(env_, &ZVEnv::changed, this, &ZVSidebarColumn::restyle);
    restyle();
    layOut();
}

void ZVSidebarColumn::itemChange(ItemChange change, const ItemChangeData& value) {
    ZVWindowPaintedItem::itemChange(change, value);
    // The edge's colour follows the window's renderer and the column's opacity.
    if (change == ItemSceneChange || change == ItemOpacityHasChanged)
        update();
}

void ZVSidebarColumn::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    ZVWindowPaintedItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        update();
}

void ZVSidebarColumn::restyle() {
    dark_ = env_ && env_->dark();
    const ZVPalette* palette = ZVPalette::forScheme(dark_ ? ColorScheme::dark : ColorScheme::light);
    wash_ = palette->withAlpha(QStringLiteral("zvInkWash"), kEdgeAlpha);
    washedOver_ = palette->over(wash_, palette->zvNeutralBackground());
    update();
}

void ZVSidebarColumn::layOut() {
    lineFont_ = textItemFont(ZVTextStyle::heading());
    line_ = detail_SidebarColumnItem::laidOutName(text_, lineFont_);
    placeWordmarkPart();
    update();
}

QRectF ZVSidebarColumn::wordmarkBox() const {
    return QRectF(kWordmarkAt, QSizeF(kSymbol + kSpacing + line_.width, kSymbol));
}

// Most windows are never read: the wordmark's part is made once assistive technology is active.
void ZVSidebarColumn::placeWordmarkPart() {
    if (!wordmarkPart_ && !ControlAccessibility::assistiveTechnologyActive()) {
        wordmarkWanted_.whenActive([this] { placeWordmarkPart(); });
        return;
    }
    if (!wordmarkPart_) {
        wordmarkPart_ = new QQuickItem(this);
        wordmarkPart_->setObjectName(QStringLiteral("sidebarWordmark"));
        wordmarkAccessibility_.attachWhenActive(wordmarkPart_, QAccessible::StaticText);
    }
    wordmarkAccessibility_.setName(text_);
    const QRectF box = wordmarkBox();
    wordmarkPart_->setPosition(box.topLeft());
    wordmarkPart_->setImplicitWidth(box.width());
    wordmarkPart_->setImplicitHeight(box.height());
}

QColor ZVSidebarColumn::edgeColor() const {
    const QQuickWindow* shownIn = window();
    const bool software =
        shownIn && shownIn->rendererInterface()->graphicsApi() == QSGRendererInterface::Software;
    return software && opacity() >= 1 && washedOver_.isValid() ? washedOver_ : wash_;
}

void ZVSidebarColumn::drawWordmark(QPainter* painter, QPointF at) const {
    const ColorScheme scheme = dark_ ? ColorScheme::dark : ColorScheme::light;
    const qreal dpr = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    QImage symbol = renderTemplate(QStringLiteral(":/zv/artwork/BrandSymbol.svg"),
                                   int(std::lround(kSymbol * dpr)), paletteColors(scheme).zvTextPrimary);
    if (!symbol.isNull()) {
        symbol.setDevicePixelRatio(dpr);
        painter->drawImage(at, symbol);
    }
    if (line_.glyphs.isEmpty())
        return;
    painter->setPen(ZVPalette::forScheme(scheme)->color(ZVTextStyle::heading().color()));
    const QPointF origin = at + QPointF(kSymbol + kSpacing, anchoredCentre(kSymbol, line_.height));
    for (const QGlyphRun& glyphs : line_.glyphs)
        painter->drawGlyphRun(origin, glyphs);
}

namespace detail_SidebarColumnItem {

// Puts the edge, a column one pixel wide, straight into the window's image where that gives the
// very pixels the painter's fill gives: an image of 32-bit pixels, an opaque colour, the column
// placed on whole pixels, unscaled and unclipped, the fill whole pixels wide and the edge the half
// pixel beyond it (the painter's fill of which takes the next pixel). The painter fills it a row at
// a time, a call for each pixel. False where that does not hold: nothing is drawn.
bool putEdge(QPainter* painter, qreal width, qreal height, qreal fillWidth, const QColor& edge) {
    QPaintDevice* device = painter->device();
    if (!device || device->devType() != QInternal::Image || edge.alpha() != 255)
        return false;
    auto* image = static_cast<QImage*>(device);
    const QImage::Format format = image->format();
    if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32 &&
        format != QImage::Format_ARGB32_Premultiplied)
        return false;
    const QPainter::CompositionMode mode = painter->compositionMode();
    if ((mode != QPainter::CompositionMode_SourceOver && mode != QPainter::CompositionMode_Source) ||
        painter->opacity() < 1 || painter->testRenderHint(QPainter::Antialiasing))
        return false;
    const QTransform placed = painter->deviceTransform();
    if (placed.type() > QTransform::TxTranslate || placed.dx() != std::floor(placed.dx()) ||
        placed.dy() != std::floor(placed.dy()))
        return false;
    if (fillWidth < 1 || fillWidth != std::floor(fillWidth) || width - fillWidth != 0.5 || height < 1 ||
        height != std::floor(height))
        return false;
    const QRect column(int(placed.dx()), int(placed.dy()), int(fillWidth) + 1, int(height));
    if (!image->rect().contains(column))
        return false;
    if (painter->hasClipping()) {
        const QRegion clip = painter->clipRegion();
        if (clip.rectCount() != 1 || !placed.mapRect(clip.boundingRect()).contains(column))
            return false;
    }
    // Written where the painter writes, without detaching the image it paints on.
    const quint32 pixel = edge.rgba();
    uchar* at = const_cast<uchar*>(image->constScanLine(column.top())) + column.right() * 4;
    const qsizetype stride = image->bytesPerLine();
    for (int y = 0; y < column.height(); ++y, at += stride)
        std::memcpy(at, &pixel, 4);
    return true;
}

} // namespace detail_SidebarColumnItem

void ZVSidebarColumn::paint(QPainter* painter) {
    const QColor fill = paletteColors(dark_ ? ColorScheme::dark : ColorScheme::light).zvSidebarColumn;
    const qreal fillWidth = std::max(0.0, width() - kEdgeWidth);
    painter->fillRect(QRectF(0, 0, fillWidth, height()), fill);

    // The wordmark is the same in every window: put in place from the picture drawn once.
    static auto* const kept = new FillPicture;
    paintOverFill(painter, wordmarkBox(), fill, PictureKey().add(dark_).add(text_).add(lineFont_).take(),
                  *kept, [this](QPainter* drawing) { drawWordmark(drawing, kWordmarkAt); });

    // The edge beyond the fill.
    const QColor edge = edgeColor();
    if (!detail_SidebarColumnItem::putEdge(painter, width(), height(), fillWidth, edge))
        painter->fillRect(QRectF(fillWidth, 0, width() - fillWidth, height()), edge);
}

} // namespace zv
