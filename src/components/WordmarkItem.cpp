#include "components/WordmarkItem.h"

#include "components/ComposedItem.h"
#include "components/ControlAccessibility.h"
#include "components/Env.h"
#include "components/IconView.h"
#include "components/NearestEnvironment.h"
#include "components/Palette.h"

#include <QPainter>
#include <QQuickWindow>

#include <cmath>

namespace zv {

namespace detail_WordmarkItem {

// The name is the same in every window: shaped once and its glyphs kept (main thread only),
// laid out anew in another font or once the application's fonts change.
const TextLine& laidOutName(const QString& name, const QFont& font) {
    static auto* const names = new KeptLines(8);
    return names->line(name, font);
}

} // namespace detail_WordmarkItem

ZVWordmark::ZVWordmark(QQuickItem* parent) : ZVWindowPaintedItem(parent) {
    // The name stands where a label of its own would: drawn from its exact place.
    setWholePixelPlacement(false);
    setImplicitSize(kSymbol, kSymbol);
}

void ZVWordmark::setText(const QString& text) {
    if (text_ == text)
        return;
    text_ = text;
    if (isComponentComplete())
        layOut();
    Q_EMIT textChanged();
}

void ZVWordmark::componentComplete() {
    ZVWindowPaintedItem::componentComplete();
    env_ = nearestEnvironment(this);
    if (env_)
        connect(env_, &ZVEnv::changed, this, [this] { update(); });
    accessibility_.attachWhenActive(this, QAccessible::StaticText);
    layOut();
}

void ZVWordmark::layOut() {
    lineFont_ = textItemFont(ZVTextStyle::heading());
    line_ = detail_WordmarkItem::laidOutName(text_, lineFont_);
    setImplicitWidth(kSymbol + kSpacing + line_.width);
    accessibility_.setName(text_);
    update();
}

// Everything `paint` below reads.
QByteArray ZVWordmark::pictureKey() const {
    return PictureKey()
        .add(env_ && env_->dark())
        .add(window() ? window()->effectiveDevicePixelRatio() : 1.0)
        .add(text_)
        .add(lineFont_)
        .take();
}

void ZVWordmark::paint(QPainter* painter) {
    const ColorScheme scheme = env_ && env_->dark() ? ColorScheme::dark : ColorScheme::light;
    const QColor color = paletteColors(scheme).zvTextPrimary;
    const qreal dpr = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    QImage symbol = renderTemplate(QStringLiteral(":/zv/artwork/BrandSymbol.svg"),
                                   int(std::lround(kSymbol * dpr)), color);
    if (!symbol.isNull()) {
        symbol.setDevicePixelRatio(dpr);
        painter->drawImage(QPointF(0, std::round(anchoredCentre(height(), kSymbol))), symbol);
    }
    if (line_.glyphs.isEmpty())
        return;
    painter->setPen(ZVPalette::forScheme(scheme)->color(ZVTextStyle::heading().color()));
    const QPointF origin(kSymbol + kSpacing, anchoredCentre(height(), line_.height));
    for (const QGlyphRun& glyphs : line_.glyphs)
        painter->drawGlyphRun(origin, glyphs);
}

} // namespace zv
