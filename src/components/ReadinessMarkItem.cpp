#include "components/ReadinessMarkItem.h"

#include "components/ComposedItem.h"
#include "components/Env.h"
#include "components/NearestEnvironment.h"
#include "components/Palette.h"
#include "components/TextStyle.h"

#include <QPainter>
#include <QQuickWindow>

#include <algorithm>
#include <cmath>
#include <vector>

namespace zv {

namespace detail_ReadinessMarkItem {

const QFont& font() {
    static const QFont* const made =
        new QFont(textItemFont(ZVTextStyle::label().withWeight(QFont::DemiBold)));
    return *made;
}

// The few readiness texts, each shaped once and its glyphs kept (main thread only).
KeptLines& lines() {
    static auto* const kept = new KeptLines(64);
    return *kept;
}

// The dot as the software scene graph draws a round rectangle: an antialiased disc on a clear
// picture of its own, put on the window unsmoothed, kept per colour (main thread only).
const QImage& disc(const QColor& color, qreal dpr) {
    struct Disc {
        QRgb color;
        qreal dpr;
        QImage image;
    };
    static auto* const made = new std::vector<Disc>;
    for (const Disc& d : *made)
        if (d.color == color.rgba() && d.dpr == dpr)
            return d.image;
    if (made->size() > 8)
        made->clear();
    const int side = int(std::lround(ZVReadinessMark::kDot * dpr));
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(QRectF(0, 0, ZVReadinessMark::kDot, ZVReadinessMark::kDot));
    painter.end();
    made->push_back({color.rgba(), dpr, std::move(image)});
    return made->back().image;
}

} // namespace detail_ReadinessMarkItem

ZVReadinessMark::ZVReadinessMark(QQuickItem* parent) : ZVWindowPaintedItem(parent) {
    setAntialiasing(true);
    setWholePixelPlacement(false);
    setImplicitSize(kDot + 8, kHeight);
}

ZVReadinessMark::~ZVReadinessMark() = default;

void ZVReadinessMark::setText(const QString& text) {
    if (text_ == text)
        return;
    text_ = text;
    accessibility_.setName(text_);
    Q_EMIT textChanged();
    relayout();
}

void ZVReadinessMark::setReady(bool ready) {
    if (ready_ == ready)
        return;
    ready_ = ready;
    Q_EMIT readyChanged();
    update();
}

QColor ZVReadinessMark::dotColor() const {
    if (ready_)
        return QColor::fromRgbF(61 / 255.0, 209 / 255.0, 122 / 255.0, 1);
    return paletteColors(env_ && env_->dark() ? ColorScheme::dark : ColorScheme::light).zvAccent;
}

void ZVReadinessMark::componentComplete() {
    ZVWindowPaintedItem::componentComplete();
    // The mark stays where the hero made it.
    env_ = nearestEnvironment(this);
    if (env_)
        connect(env_, &ZVEnv::changed, this, [this] { update(); });
    accessibility_.attachWhenActive(this, QAccessible::StaticText);
    accessibility_.setName(text_);
    relayout();
}

// A row of the dot and the text, 9 apart, each centred in the row as anchors centre them, the row
// centred in the item.
void ZVReadinessMark::relayout() {
    if (!isComponentComplete())
        return;
    line_ = text_.isEmpty() ? TextLine{}
                            : detail_ReadinessMarkItem::lines().line(text_, detail_ReadinessMarkItem::font());
    const qreal rowHeight = std::max(kDot, line_.height);
    const qreal rowY = anchoredCentre(kHeight, rowHeight);
    dot_ = QRectF(0, rowY + anchoredCentre(rowHeight, kDot), kDot, kDot);
    textAt_ = QPointF(kDot + kSpacing, rowY + anchoredCentre(rowHeight, line_.height));
    setImplicitWidth(kDot + kSpacing + line_.width + 8);
    update();
}

// Everything `paint` below reads (the text's font is fixed).
QByteArray ZVReadinessMark::pictureKey() const {
    return PictureKey()
        .add(window() ? window()->effectiveDevicePixelRatio() : 1.0)
        .add(dotColor())
        .add(dot_.x())
        .add(dot_.y())
        .add(text_)
        .add(textAt_.x())
        .add(textAt_.y())
        .take();
}

void ZVReadinessMark::paint(QPainter* painter) {
    const qreal dpr = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter->drawImage(dot_.topLeft(), detail_ReadinessMarkItem::disc(dotColor(), dpr));
    painter->restore();
    painter->setPen(Qt::white);
    for (const QGlyphRun& glyphs : line_.glyphs)
        painter->drawGlyphRun(textAt_, glyphs);
}

} // namespace zv
