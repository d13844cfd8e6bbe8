#include "components/PlainLabelItem.h"

#include "components/Env.h"
#include "components/NearestEnvironment.h"
#include "components/Palette.h"
#include "components/WindowPaintedItem.h"

#include <QGuiApplication>
#include <QPainter>

#include <cmath>
#include <memory>
#include <vector>

namespace zv {

namespace detail_PlainLabelItem {

// Labels show the same few words in a few styles each time their page is made: each style's font
// is made once and each text laid out once in it, its glyphs kept (main thread only; a change of
// the application's fonts lays them out anew).
struct StyleLines {
    ZVTextStyle style;
    QFont font;
    // The style's fixed line height, or the font's, for an empty text.
    qreal emptyHeight = 0;
    LaidOutLines lines{256};
};

StyleLines& linesOf(const ZVTextStyle& style) {
    static auto* const kept = [] {
        auto* styles = new std::vector<std::unique_ptr<StyleLines>>;
        if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            QObject::connect(app, &QGuiApplication::fontDatabaseChanged, app, [styles] { styles->clear(); });
        return styles;
    }();
    for (const auto& styleLines : *kept)
        if (styleLines->style == style)
            return *styleLines;
    if (kept->size() >= 32)
        kept->clear();
    auto made = std::make_unique<StyleLines>(StyleLines{style, textItemFont(style)});
    made->emptyHeight =
        style.lineSpacing() > 0 ? style.textLineHeight() : std::ceil(QFontMetricsF(made->font).height());
    kept->push_back(std::move(made));
    return *kept->back();
}

// A Text item draws past its box (a glyph's edge, descenders): the label draws from a painting
// that reaches `kMargin` past it on every side.
constexpr qreal kMargin = 4;

class Painting : public ZVWindowPaintedItem {
public:
    explicit Painting(ZVPlainLabel* label) : ZVWindowPaintedItem(label), label_(label) {
        setAntialiasing(true);
        setWholePixelPlacement(false);
        setPosition(QPointF(-kMargin, -kMargin));
    }
    void paint(QPainter* painter) override { label_->paintLine(painter, QPointF(kMargin, kMargin)); }
    QByteArray pictureKey() const override { return label_->lineKey(); }

private:
    ZVPlainLabel* label_;
};

} // namespace detail_PlainLabelItem

ZVPlainLabel::ZVPlainLabel(QQuickItem* parent) : QQuickItem(parent) {
    painting_ = new detail_PlainLabelItem::Painting(this);
}

ZVPlainLabel::~ZVPlainLabel() = default;

void ZVPlainLabel::setText(const QString& text) {
    if (text_ == text)
        return;
    text_ = text;
    accessibility_.setName(text_);
    Q_EMIT textChanged();
    relayout();
}

void ZVPlainLabel::setTextStyle(const ZVTextStyle& style) {
    if (style_ == style)
        return;
    style_ = style;
    Q_EMIT textStyleChanged();
    relayout();
}

QColor ZVPlainLabel::ink() const {
    return paletteColors(env_ && env_->dark() ? ColorScheme::dark : ColorScheme::light)
        .byName(style_.color());
}

void ZVPlainLabel::componentComplete() {
    QQuickItem::componentComplete();
    // A label stays where it is made.
    env_ = nearestEnvironment(this);
    if (env_)
        connect(env_, &ZVEnv::changed, painting_, [this] { painting_->update(); });
    accessibility_.attachWhenActive(this, QAccessible::StaticText);
    accessibility_.setName(text_);
    relayout();
}

// As a one-line Text item: the natural width, and the style's fixed line height or the line's.
void ZVPlainLabel::relayout() {
    if (!isComponentComplete())
        return;
    detail_PlainLabelItem::StyleLines& styleLines = detail_PlainLabelItem::linesOf(style_);
    line_ = text_.isEmpty() ? TextLine{} : styleLines.lines.line(text_, styleLines.font);
    lineText_ = text_;
    lineFont_ = styleLines.font;
    const qreal height = style_.lineSpacing() > 0 || text_.isEmpty() ? styleLines.emptyHeight : line_.height;
    setImplicitSize(line_.width, height);
    using detail_PlainLabelItem::kMargin;
    painting_->setSize(QSizeF(line_.width + 2 * kMargin, height + 2 * kMargin));
    painting_->update();
}

QByteArray ZVPlainLabel::lineKey() const {
    return PictureKey().add(ink()).add(lineText_).add(lineFont_).take();
}

void ZVPlainLabel::paintLine(QPainter* painter, QPointF origin) const {
    painter->setPen(ink());
    for (const QGlyphRun& glyphs : line_.glyphs)
        painter->drawGlyphRun(origin, glyphs);
}

} // namespace zv
