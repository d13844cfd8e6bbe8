#include "components/MarkdownLabelItem.h"

#include "components/Env.h"
#include "components/InlineMarkdown.h"
#include "components/Links.h"
#include "components/NearestEnvironment.h"
#include "components/Palette.h"
#include "components/TextLine.h"
#include "components/WindowPaintedItem.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>
#include <QHoverEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRawFont>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace zv {

namespace detail_MarkdownLabelItem {

// The text as the builders' rich text shows it: line breaks are line separators and every second
// space of a run is non-breaking.
QString shownText(const QString& text) {
    QString out;
    out.reserve(text.size());
    bool lastWasSpace = false;
    for (const QChar c : text) {
        if (c == QLatin1Char(' ')) {
            out += lastWasSpace ? QChar(QChar::Nbsp) : c;
            lastWasSpace = !lastWasSpace;
            continue;
        }
        out += c == QLatin1Char('\n') ? QChar(QChar::LineSeparator) : c;
        lastWasSpace = false;
    }
    return out;
}

// A rich-text Text item steps its lines by the fixed line height, in 26.6 fixed point, and sets
// each line at the bottom of its step.
qreal fixed(qreal value) {
    return std::round(value * 64) / 64;
}

qreal lineShift(const QTextLine& line, qreal lineHeight) {
    return fixed(line.height()) - fixed(lineHeight);
}

// A Text item draws beyond its box (descenders, underlines on the last line, italics): the
// label draws its pieces from a painting that reaches `kMargin` past the label on every side.
constexpr qreal kMargin = 4;

class Painting : public ZVWindowPaintedItem {
public:
    explicit Painting(ZVMarkdownLabel* label) : ZVWindowPaintedItem(label), label_(label) {
        setAntialiasing(true);
        setWholePixelPlacement(false);
    }
    void paint(QPainter* painter) override { label_->paintPieces(painter, QPointF(kMargin, kMargin)); }
    // The pieces are all that `paint` reads; their layout's key names them.
    QByteArray pictureKey() const override { return PictureKey().add(label_->piecesKey()).take(); }

private:
    ZVMarkdownLabel* label_;
};

// A label laid out: what its layout gives, for the same text in the same look and width.
struct LaidOutLabel {
    std::vector<ZVMarkdownLabel::Piece> pieces;
    bool hasLinks = false;
    qreal baselineOffset = 0;
    int lineCount = 0;
    QSizeF implicitSize;
    // Names what the pieces show, for the pictures painted from them.
    QString name;
};

// Lays `markdown` out in `font` at `lineWidth`, the label's own weights and colours applied.
LaidOutLabel layOutLabel(const QString& markdown, const QFont& font, qreal lineWidth, qreal lineHeight,
                         int weight, int strongWeight, int linkWeight, const QColor& ink,
                         const QColor& strongInk, const QColor& linkInk) {
    const std::vector<MarkdownRun> runs = parseInlineMarkdown(markdown);
    LaidOutLabel laidOut;

    // Each run in its format, as the builders' markup sets it.
    QString text;
    QList<QTextLayout::FormatRange> formats;
    struct Span {
        qsizetype from, to;
        QColor color;
        bool underline;
        QString link;
    };
    std::vector<Span> spans;
    for (const MarkdownRun& run : runs) {
        const QString shown = shownText(run.text);
        QTextCharFormat format;
        const bool link = !run.link.isEmpty();
        int runWeight = run.strong && strongWeight >= 0 ? strongWeight : weight;
        if (link && linkWeight >= 0)
            runWeight = linkWeight;
        if (runWeight >= 0)
            format.setFontWeight(runWeight);
        if (run.emphasis)
            format.setFontItalic(true);
        if (run.code) {
            format.setFontFixedPitch(true);
            format.setFontFamilies(QStringList{QStringLiteral("Courier New"), QStringLiteral("courier")});
        }
        formats.push_back({int(text.size()), int(shown.size()), format});
        spans.push_back({text.size(), text.size() + shown.size(),
                         link         ? linkInk
                         : run.strong ? strongInk
                                      : ink,
                         link, run.link});
        laidOut.hasLinks = laidOut.hasLinks || link;
        text += shown;
    }

    QTextLayout layout(text, font);
    // The glyphs shaped to break the lines are the ones drawn: kept past endLayout(), which would
    // otherwise drop them and have each piece's glyphRuns() shape its line a second time.
    layout.setCacheEnabled(true);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setUseDesignMetrics(true);
    layout.setTextOption(option);
    layout.setFormats(formats);
    QList<QTextLine> lines;
    qreal y = 0;
    qreal widest = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(lineWidth);
        const qreal step = lineHeight > 0 ? lineHeight : line.height();
        line.setPosition(QPointF(0, y - (lineHeight > 0 ? lineShift(line, lineHeight) : 0)));
        y += lineHeight > 0 ? fixed(step) : step;
        widest = std::max(widest, line.naturalTextWidth());
        lines.push_back(line);
    }
    layout.endLayout();
    if (lines.isEmpty())
        y = lineHeight > 0 ? lineHeight : QFontMetricsF(font).height();

    std::vector<ZVMarkdownLabel::Piece> pieces;
    for (const QTextLine& line : lines) {
        const qsizetype lineFrom = line.textStart();
        const qsizetype lineTo = lineFrom + line.textLength();
        for (const Span& span : spans) {
            const qsizetype from = std::max(lineFrom, span.from);
            const qsizetype to = std::min(lineTo, span.to);
            if (from >= to)
                continue;
            ZVMarkdownLabel::Piece piece;
            piece.text = text.mid(from, to - from);
            piece.glyphs = line.glyphRuns(int(from), int(to - from));
            piece.color = span.color;
            piece.link = span.link;
            for (const QGlyphRun& glyphs : piece.glyphs)
                piece.box |= glyphs.boundingRect();
            if (span.underline && !piece.box.isEmpty()) {
                const QRawFont raw = piece.glyphs.front().rawFont();
                const qreal top = std::round(line.y() + line.ascent() + raw.underlinePosition());
                piece.underline = QRectF(piece.box.left(), top, piece.box.width(), raw.lineThickness());
            }
            pieces.push_back(std::move(piece));
        }
    }
    laidOut.pieces = std::move(pieces);
    laidOut.baselineOffset = lines.isEmpty() ? 0 : lines.front().y() + lines.front().ascent();
    laidOut.lineCount = int(lines.size());
    laidOut.implicitSize = QSizeF(std::ceil(widest), std::ceil(y));
    return laidOut;
}

// What a label's layout depends on: its text, look and width.
struct LabelKey {
    QString markdown;
    QFont font;
    qreal lineWidth = 0;
    qreal lineHeight = 0;
    int weight = 0;
    int strongWeight = 0;
    int linkWeight = 0;
    QRgb ink = 0;
    QRgb strongInk = 0;
    QRgb linkInk = 0;

    bool operator==(const LabelKey&) const = default;
};

size_t qHash(const LabelKey& key, size_t seed = 0) {
    return qHashMulti(seed, key.markdown, key.font, key.lineWidth, key.lineHeight, key.weight,
                      key.strongWeight, key.linkWeight, key.ink, key.strongInk, key.linkInk);
}

// Labels show the same few texts again whenever their page is made afresh (the start page's
// notices and its empty history each time the main window opens): each text is laid out once
// per look and width and its glyphs kept (main thread only, at most a few hundred; a change of
// the application's fonts lays them out anew).
QHash<LabelKey, LaidOutLabel>& laidOutLabels() {
    static auto* const labels = [] {
        auto* kept = new QHash<LabelKey, LaidOutLabel>;
        if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            QObject::connect(app, &QGuiApplication::fontDatabaseChanged, app, [kept] { kept->clear(); });
        return kept;
    }();
    return *labels;
}

// The words assistive technology reads for a text, kept for the same few texts as their layouts
// (main thread only, at most a few hundred).
QString keptPlainText(const QString& markdown) {
    static auto* const kept = new QHash<QString, QString>;
    auto found = kept->constFind(markdown);
    if (found != kept->constEnd())
        return *found;
    if (kept->size() > 256)
        kept->clear();
    return *kept->insert(markdown, markdownPlainText(markdown));
}

} // namespace detail_MarkdownLabelItem

ZVMarkdownLabel::ZVMarkdownLabel(QQuickItem* parent) : QQuickItem(parent) {}

ZVMarkdownLabel::~ZVMarkdownLabel() {
    if (env_)
        disconnect(env_, nullptr, this, nullptr);
}

void ZVMarkdownLabel::setMarkdown(const QString& markdown) {
    if (markdown_ == markdown)
        return;
    markdown_ = markdown;
    plainText_ = detail_MarkdownLabelItem::keptPlainText(markdown_);
    if (isComponentComplete())
        accessibility_.setName(plainText_);
    Q_EMIT markdownChanged();
    relayout();
}

void ZVMarkdownLabel::setTextStyle(const ZVTextStyle& style) {
    if (style_ == style)
        return;
    style_ = style;
    Q_EMIT textStyleChanged();
    relayout();
}

void ZVMarkdownLabel::setLineHeight(qreal height) {
    if (lineHeight_ == height)
        return;
    lineHeight_ = height;
    Q_EMIT lineHeightChanged();
    relayout();
}

void ZVMarkdownLabel::setWeight(int weight) {
    if (weight_ == weight)
        return;
    weight_ = weight;
    Q_EMIT styleChanged();
    relayout();
}

void ZVMarkdownLabel::setStrongWeight(int weight) {
    if (strongWeight_ == weight)
        return;
    strongWeight_ = weight;
    Q_EMIT styleChanged();
    relayout();
}

void ZVMarkdownLabel::setStrongColor(const QColor& color) {
    if (strongColor_ == color)
        return;
    strongColor_ = color;
    Q_EMIT styleChanged();
    relayout();
}

void ZVMarkdownLabel::setStrongColorName(const QString& name) {
    if (strongColorName_ == name)
        return;
    strongColorName_ = name;
    Q_EMIT styleChanged();
    relayout();
}

void ZVMarkdownLabel::setLinkWeight(int weight) {
    if (linkWeight_ == weight)
        return;
    linkWeight_ = weight;
    Q_EMIT styleChanged();
    relayout();
}

void ZVMarkdownLabel::setLinkColor(const QColor& color) {
    if (linkColor_ == color)
        return;
    linkColor_ = color;
    Q_EMIT styleChanged();
    relayout();
}

void ZVMarkdownLabel::componentComplete() {
    QQuickItem::componentComplete();
    if (!ownerPaints_)
        painting_ = new detail_MarkdownLabelItem::Painting(this);
    // A label stays where it is made.
    env_ = nearestEnvironment(this);
    if (env_)
        connect(env_, &ZVEnv::changed, this, &ZVMarkdownLabel::relayout);
    accessibility_.attachWhenActive(this, QAccessible::StaticText);
    accessibility_.setName(plainText_);
    relayout();
}

void ZVMarkdownLabel::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.width() != oldGeometry.width())
        relayout();
    else if (newGeometry.height() != oldGeometry.height())
        placePainting();
}

// Laid out once per width: without a width of its own, on one line per line break, which then
// gives its implicit width.
void ZVMarkdownLabel::relayout() {
    using namespace detail_MarkdownLabelItem;
    if (!isComponentComplete())
        return;
    const bool ownWidth = widthValid();
    const qreal lineWidth = ownWidth ? std::max<qreal>(0, width()) : 1e6;

    const QFont font = textItemFont(style_);
    const PaletteColors& colors =
        paletteColors(env_ && env_->dark() ? ColorScheme::dark : ColorScheme::light);
    const QColor ink = colors.byName(style_.color());
    const QColor strongInk = strongColor_.alpha() > 0      ? strongColor_
                             : !strongColorName_.isEmpty() ? colors.byName(strongColorName_)
                                                           : ink;
    const QColor linkInk = linkColor_.alpha() > 0 ? linkColor_ : ink;

    const LabelKey key{markdown_,     font,        lineWidth,  lineHeight_,      weight_,
                       strongWeight_, linkWeight_, ink.rgba(), strongInk.rgba(), linkInk.rgba()};
    auto& kept = laidOutLabels();
    auto found = kept.constFind(key);
    if (found == kept.constEnd()) {
        if (kept.size() > 256)
            kept.clear();
        LaidOutLabel laidOut = layOutLabel(markdown_, font, lineWidth, lineHeight_, weight_, strongWeight_,
                                           linkWeight_, ink, strongInk, linkInk);
        laidOut.name = QStringList{markdown_,
                                   font.key(),
                                   QString::number(lineWidth),
                                   QString::number(lineHeight_),
                                   QString::number(weight_),
                                   QString::number(strongWeight_),
                                   QString::number(linkWeight_),
                                   QString::number(ink.rgba()),
                                   QString::number(strongInk.rgba()),
                                   QString::number(linkInk.rgba())}
                           .join(QChar(0x1f));
        found = kept.insert(key, std::move(laidOut));
    }
    const LaidOutLabel& laidOut = *found;
    pieces_ = laidOut.pieces;
    piecesKey_ = laidOut.name;
    hasLinks_ = laidOut.hasLinks;
    placeLinkParts();
    // As a Text item's: the first line's baseline, for what lines up with it.
    setBaselineOffset(laidOut.baselineOffset);
    lineCount_ = laidOut.lineCount;
    setImplicitSize(laidOut.implicitSize.width(), laidOut.implicitSize.height());
    setAcceptedMouseButtons(hasLinks_ ? Qt::LeftButton : Qt::NoButton);
    setAcceptHoverEvents(hasLinks_);
    if (!hasLinks_)
        setHoveredLink({});
    placePainting();
    if (painting_)
        painting_->update();
    Q_EMIT layoutChanged();
}

void ZVMarkdownLabel::placePainting() {
    using detail_MarkdownLabelItem::kMargin;
    if (!painting_)
        return;
    painting_->setPosition(QPointF(-kMargin, -kMargin));
    painting_->setSize(QSizeF(std::max(width(), implicitWidth()) + 2 * kMargin,
                              std::max(height(), implicitHeight()) + 2 * kMargin));
}

// As the painting draws: clipped to where it reaches, with its hints.
void ZVMarkdownLabel::paintAt(QPainter* painter, QPointF at) const {
    using detail_MarkdownLabelItem::kMargin;
    painter->save();
    painter->setRenderHints(
        QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform, true);
    painter->translate(at - QPointF(kMargin, kMargin));
    painter->setClipRect(QRectF(0, 0, std::max(width(), implicitWidth()) + 2 * kMargin,
                                std::max(height(), implicitHeight()) + 2 * kMargin),
                         Qt::IntersectClip);
    paintPieces(painter, QPointF(kMargin, kMargin));
    painter->restore();
}

void ZVMarkdownLabel::paintPieces(QPainter* painter, QPointF origin) const {
    painter->translate(origin);
    for (const Piece& piece : pieces_) {
        painter->setPen(piece.color);
        for (const QGlyphRun& glyphs : piece.glyphs)
            painter->drawGlyphRun(QPointF(0, 0), glyphs);
        // As a Text item fills its decorations: on every pixel they touch.
        if (!piece.underline.isEmpty())
            painter->fillRect(piece.underline.toAlignedRect(), piece.color);
    }
}

QString ZVMarkdownLabel::linkAt(QPointF position) const {
    for (const Piece& piece : pieces_)
        if (!piece.link.isEmpty() && piece.box.contains(position))
            return piece.link;
    return {};
}

void ZVMarkdownLabel::setHoveredLink(const QString& link) {
    if (hoveredLink_ == link)
        return;
    hoveredLink_ = link;
    if (link.isEmpty())
        unsetCursor();
    else
        setCursor(Qt::PointingHandCursor);
    Q_EMIT hoveredLinkChanged();
}

void ZVMarkdownLabel::hoverEnterEvent(QHoverEvent* event) {
    setHoveredLink(linkAt(event->position()));
}

void ZVMarkdownLabel::hoverMoveEvent(QHoverEvent* event) {
    setHoveredLink(linkAt(event->position()));
}

void ZVMarkdownLabel::hoverLeaveEvent(QHoverEvent*) {
    setHoveredLink({});
}

// A press off the links goes to what lies below, as with a Text item.
void ZVMarkdownLabel::mousePressEvent(QMouseEvent* event) {
    pressedLink_ = linkAt(event->position());
    if (pressedLink_.isEmpty())
        event->ignore();
}

void ZVMarkdownLabel::mouseReleaseEvent(QMouseEvent* event) {
    const QString pressed = std::exchange(pressedLink_, QString());
    if (pressed.isEmpty() || linkAt(event->position()) != pressed)
        return;
    openLink(pressed);
}

void ZVMarkdownLabel::openLink(const QString& link) {
    const QVariant name = ZVLinks().activate(link);
    if (name.isValid())
        Q_EMIT action(name.toString());
}

// Made while assistive technology is active, as most windows are never read.
void ZVMarkdownLabel::placeLinkParts() {
    if (linkParts_.empty() && !ControlAccessibility::assistiveTechnologyActive()) {
        if (hasLinks_)
            linkPartsWanted_.whenActive([this] { placeLinkParts(); });
        return;
    }
    // One part per link, over the words of its first line (a link may wrap).
    struct Wanted {
        QString link, words;
        QRectF box;
    };
    std::vector<Wanted> wanted;
    const Piece* previous = nullptr;
    for (const Piece& piece : pieces_) {
        if (!piece.link.isEmpty()) {
            if (previous && previous->link == piece.link)
                wanted.back().words += piece.text;
            else
                wanted.push_back({piece.link, piece.text, piece.box});
        }
        previous = &piece;
    }
    const bool same =
        wanted.size() == linkParts_.size() &&
        std::equal(wanted.begin(), wanted.end(), linkParts_.begin(),
                   [](const Wanted& w, const LinkPart& p) { return w.link == p.link && w.words == p.words; });
    if (!same) {
        for (LinkPart& part : linkParts_)
            delete part.item;
        linkParts_.clear();
        for (const Wanted& w : wanted) {
            LinkPart part{w.link, w.words.trimmed(), new QQuickItem(this),
                          std::make_unique<ControlAccessibility>()};
            part.accessible->attachWhenActive(part.item, QAccessible::Link);
            part.accessible->setName(part.words);
            part.accessible->connectAction(SIGNAL(pressAction()), this, SLOT(linkPressAction()));
            linkParts_.push_back(std::move(part));
        }
    }
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        linkParts_[i].item->setPosition(wanted[i].box.topLeft());
        linkParts_[i].item->setSize(wanted[i].box.size());
    }
}

void ZVMarkdownLabel::linkPressAction() {
    for (const LinkPart& part : linkParts_)
        if (part.accessible->object() && part.accessible->object() == sender())
            return openLink(part.link);
}

void ZVMarkdownLabel::mouseUngrabEvent() {
    pressedLink_.clear();
}

} // namespace zv
