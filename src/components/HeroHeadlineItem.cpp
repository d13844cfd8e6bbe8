#include "components/HeroHeadlineItem.h"

#include "components/ControlAccessibility.h"
#include "components/TextStyle.h"

#include <QGuiApplication>
#include <QPainter>
#include <QRawFont>
#include <QTextLayout>

#include <algorithm>
#include <vector>

namespace zv {

namespace detail_HeroHeadlineItem {

// The headline's words and the line below, in white on the picture, as Text items set them.
struct Looks {
    ZVTextStyle title = ZVTextStyle::screenTitle().withSize(31.2);
    ZVTextStyle note = ZVTextStyle::bodyRegular();
    QFont titleFont = textItemFont(title);
    QFont noteFont = textItemFont(note);
    // A line's height: the style's fixed line height where it has one, else the font's.
    qreal titleLineHeight = title.lineSpacing() > 0 ? title.textLineHeight() : 0;
    qreal noteLineHeight = note.lineSpacing() > 0 ? note.textLineHeight() : 0;
    QColor titleInk = Qt::white;
    QColor noteInk = QColor::fromRgbF(1, 1, 1, 0.9);
};

const Looks& looks() {
    static const Looks* const made = new Looks;
    return *made;
}

// The headline's words are the same few each time the hero is made (each time the main window
// opens): each is shaped once and its glyphs kept (main thread only). A change of the
// application's fonts lays them out anew.
KeptLines& titleLines() {
    static auto* const lines = new KeptLines(64);
    return *lines;
}

// One line of the headline as a Text item of one line shows it: its height is its fixed line
// height, or the font's.
TextLine titleLine(const QString& text) {
    TextLine line = titleLines().line(text, looks().titleFont);
    if (looks().titleLineHeight > 0)
        line.height = looks().titleLineHeight;
    return line;
}

// Where glyphs draw, from their line's origin: the glyphs' own outlines, and a margin for the
// pixels that smoothing their edges touches.
QRectF inkOf(const QList<QGlyphRun>& runs) {
    constexpr qreal kSmoothing = 2;
    QRectF ink;
    for (const QGlyphRun& run : runs) {
        const QRawFont font = run.rawFont();
        const QList<quint32> indexes = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        for (qsizetype i = 0; i < indexes.size() && i < positions.size(); ++i)
            ink |= font.boundingRect(indexes[i]).translated(positions[i]);
    }
    return ink.isEmpty() ? QRectF() : ink.adjusted(-kSmoothing, -kSmoothing, kSmoothing, kSmoothing);
}

// The ink of the headline's lines, found once per text (main thread only).
QRectF titleInk(const QString& text, const QList<QGlyphRun>& glyphs) {
    static auto* const inks = [] {
        auto* made = new QHash<QString, QRectF>;
        if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            QObject::connect(app, &QGuiApplication::fontDatabaseChanged, app, [made] { made->clear(); });
        return made;
    }();
    if (const auto found = inks->constFind(text); found != inks->constEnd())
        return *found;
    if (inks->size() >= 64)
        inks->clear();
    return *inks->insert(text, inkOf(glyphs));
}

// The line below the headline, wrapped at word boundaries at `width` as a Text item wraps it,
// each line one fixed line height below the last.
struct Note {
    QList<QGlyphRun> glyphs;
    qreal height = 0;
    QRectF ink;
};

Note layOutNote(const QString& source, qreal width) {
    const Looks& l = looks();
    Note note;
    QString text = source;
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(text, l.noteFont);
    // The glyphs shaped to break the lines are the ones drawn: kept past endLayout(), which would
    // otherwise drop them and have glyphRuns() shape the text a second time.
    layout.setCacheEnabled(true);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    option.setUseDesignMetrics(true);
    layout.setTextOption(option);
    qreal y = 0;
    int lines = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(std::max<qreal>(0, width));
        line.setPosition(QPointF(0, y));
        y += l.noteLineHeight > 0 ? l.noteLineHeight : line.height();
        ++lines;
    }
    layout.endLayout();
    if (lines == 0)
        y = l.noteLineHeight > 0 ? l.noteLineHeight : QFontMetricsF(l.noteFont).height();
    note.glyphs = layout.glyphRuns();
    note.height = y;
    note.ink = inkOf(note.glyphs);
    return note;
}

// The same line at the same width each time the hero is made: laid out once per text and width
// (main thread only, a few kept).
const Note& laidOutNote(const QString& text, qreal width) {
    struct Kept {
        QString text;
        qreal width;
        Note note;
    };
    static auto* const kept = [] {
        auto* notes = new std::vector<Kept>;
        if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            QObject::connect(app, &QGuiApplication::fontDatabaseChanged, app, [notes] { notes->clear(); });
        return notes;
    }();
    for (const Kept& k : *kept)
        if (k.width == width && k.text == text)
            return k.note;
    if (kept->size() >= 16)
        kept->clear();
    kept->push_back({text, width, layOutNote(text, width)});
    return kept->back().note;
}

// The line below the headline goes 6 below it and the pills 18 below that.
constexpr qreal kNotePadding = 6;
constexpr qreal kShortcutsGap = 18;
// The last words go 4 below the first line when they do not fit beside the keys.
constexpr qreal kSecondRowGap = 4;

} // namespace detail_HeroHeadlineItem

ZVHeroHeadline::ZVHeroHeadline(QQuickItem* parent) : ZVWindowPaintedItem(parent) {
    setAntialiasing(true);
    setWholePixelPlacement(false);
}

ZVHeroHeadline::~ZVHeroHeadline() = default;

void ZVHeroHeadline::setLeading(const QString& text) {
    if (leading_ == text)
        return;
    leading_ = text;
    leadingLine_ = detail_HeroHeadlineItem::titleLine(leading_);
    leadingInk_ = detail_HeroHeadlineItem::titleInk(leading_, leadingLine_.glyphs);
    Q_EMIT textsChanged();
    relayout();
}

void ZVHeroHeadline::setTrailing(const QString& text) {
    if (trailing_ == text)
        return;
    trailing_ = text;
    trailingLine_ = detail_HeroHeadlineItem::titleLine(trailing_);
    trailingInk_ = detail_HeroHeadlineItem::titleInk(trailing_, trailingLine_.glyphs);
    Q_EMIT textsChanged();
    relayout();
}

void ZVHeroHeadline::setNote(const QString& text) {
    if (note_ == text)
        return;
    note_ = text;
    noteWidth_ = -1;
    Q_EMIT textsChanged();
    relayout();
}

void ZVHeroHeadline::setKeys(QQuickItem* keys) {
    if (keys_ == keys)
        return;
    if (keys_)
        disconnect(keys_, nullptr, this, nullptr);
    keys_ = keys;
    follow(keys);
    Q_EMIT keysChanged();
    relayout();
}

void ZVHeroHeadline::setShortcuts(QQuickItem* shortcuts) {
    if (shortcuts_ == shortcuts)
        return;
    if (shortcuts_)
        disconnect(shortcuts_, nullptr, this, nullptr);
    shortcuts_ = shortcuts;
    follow(shortcuts);
    Q_EMIT shortcutsChanged();
    relayout();
}

// A placed item's own sizes change the layout; the sizes the layout gives it do not.
void ZVHeroHeadline::follow(QQuickItem* item) {
    if (!item)
        return;
    connect(item, &QQuickItem::implicitWidthChanged, this, &ZVHeroHeadline::relayout);
    connect(item, &QQuickItem::implicitHeightChanged, this, &ZVHeroHeadline::relayout);
    connect(item, &QQuickItem::heightChanged, this, &ZVHeroHeadline::relayout);
}

// Sized as QML begins making it: an item counts as complete until then, and a size given in the
// constructor would have it lay out and make its texts' parts before it has its texts.
void ZVHeroHeadline::classBegin() {
    ZVWindowPaintedItem::classBegin();
    setImplicitHeight(kMinimumHeight);
}

void ZVHeroHeadline::componentComplete() {
    ZVWindowPaintedItem::componentComplete();
    relayout();
}

void ZVHeroHeadline::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    ZVWindowPaintedItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        relayout();
}

void ZVHeroHeadline::relayoutNote() {
    if (noteWidth_ == width())
        return;
    noteWidth_ = width();
    const detail_HeroHeadlineItem::Note& note = detail_HeroHeadlineItem::laidOutNote(note_, width());
    noteGlyphs_ = note.glyphs;
    noteInk_ = note.ink;
    noteShown_ = note_;
    noteHeight_ = note.height;
}

void ZVHeroHeadline::relayout() {
    if (!isComponentComplete())
        return;
    layout_.run([this] { layOutOnce(); });
}

void ZVHeroHeadline::layOutOnce() {
    using namespace detail_HeroHeadlineItem;
    relayoutNote();
    const qreal keysWidth = keys_ ? keys_->implicitWidth() : 0;
    const qreal keysHeight = keys_ ? keys_->height() : 0;
    const bool oneRow = leadingLine_.width + kGap + keysWidth + kGap + trailingLine_.width <= width();
    const qreal firstRowHeight = std::max(
        {leadingLine_.height, keys_ ? keys_->implicitHeight() : 0.0, oneRow ? trailingLine_.height : 0.0});
    const qreal headlineHeight =
        oneRow ? firstRowHeight : firstRowHeight + kSecondRowGap + trailingLine_.height;
    const qreal shortcutsHeight = shortcuts_ ? shortcuts_->height() : 0;
    const qreal blockHeight = headlineHeight + kNotePadding + noteHeight_ + kShortcutsGap + shortcutsHeight;
    setImplicitHeight(std::max(kMinimumHeight, blockHeight));

    // The block at the bottom.
    const qreal top = height() - blockHeight;
    leadingAt_ = QPointF(0, top + (firstRowHeight - leadingLine_.height) / 2);
    const qreal keysX = leadingLine_.width + kGap;
    if (keys_) {
        keys_->setPosition(QPointF(keysX, top + (firstRowHeight - keysHeight) / 2));
    }
    trailingAt_ = oneRow
                      ? QPointF(keysX + keysWidth + kGap, top + (firstRowHeight - trailingLine_.height) / 2)
                      : QPointF(0, top + firstRowHeight + kSecondRowGap);
    noteAt_ = QPointF(0, top + headlineHeight + kNotePadding);
    if (shortcuts_) {
        shortcuts_->setPosition(
            QPointF(0, top + headlineHeight + kNotePadding + noteHeight_ + kShortcutsGap));
        shortcuts_->setWidth(width());
    }
    placeTextParts();
    const bool changed = oneRow != oneRow_ || headlineHeight != headlineHeight_;
    oneRow_ = oneRow;
    headlineHeight_ = headlineHeight;
    update();
    if (changed)
        Q_EMIT layoutChanged();
}

// Assistive technology reads the three texts as the Text items they stand for; they are made when
// it is active, as most windows are never read.
void ZVHeroHeadline::placeTextParts() {
    if (!textParts_[0] && !ControlAccessibility::assistiveTechnologyActive()) {
        partsWanted_.whenActive([this] { placeTextParts(); });
        return;
    }
    const QString texts[3] = {leading_, trailing_, note_};
    const QRectF boxes[3] = {QRectF(leadingAt_, QSizeF(leadingLine_.width, leadingLine_.height)),
                             QRectF(trailingAt_, QSizeF(trailingLine_.width, trailingLine_.height)),
                             QRectF(noteAt_, QSizeF(width(), noteHeight_))};
    for (int i = 0; i < 3; ++i) {
        if (!textParts_[i]) {
            textParts_[i] = new QQuickItem(this);
            // Under the keys and the pills, which take the pointer.
            textParts_[i]->setZ(-1);
            partAccessibility_[i].attachWhenActive(textParts_[i], QAccessible::StaticText);
        }
        partAccessibility_[i].setName(texts[i]);
        textParts_[i]->setPosition(boxes[i].topLeft());
        textParts_[i]->setSize(boxes[i].size());
    }
}

// Everything `paint` below reads: the texts as laid out (in the looks' fixed fonts and inks), the
// width the note was laid out at and where each text stands.
QByteArray ZVHeroHeadline::pictureKey() const {
    return PictureKey()
        .add(leading_)
        .add(trailing_)
        .add(noteShown_)
        .add(noteWidth_)
        .add(leadingAt_.x())
        .add(leadingAt_.y())
        .add(trailingAt_.x())
        .add(trailingAt_.y())
        .add(noteAt_.x())
        .add(noteAt_.y())
        .take();
}

// The texts' ink where they stand; nothing else is drawn.
QList<QRectF> ZVHeroHeadline::paintedParts() const {
    QList<QRectF> parts;
    for (const QRectF& ink : {leadingInk_.translated(leadingAt_), trailingInk_.translated(trailingAt_),
                              noteInk_.translated(noteAt_)})
        if (!ink.isEmpty())
            parts.push_back(ink);
    // Nothing to draw: the item's own bounds, empty of ink all the same.
    if (parts.isEmpty())
        parts.push_back(QRectF(0, 0, width(), height()));
    return parts;
}

void ZVHeroHeadline::paint(QPainter* painter) {
    const detail_HeroHeadlineItem::Looks& l = detail_HeroHeadlineItem::looks();
    painter->setPen(l.titleInk);
    for (const QGlyphRun& glyphs : leadingLine_.glyphs)
        painter->drawGlyphRun(leadingAt_, glyphs);
    for (const QGlyphRun& glyphs : trailingLine_.glyphs)
        painter->drawGlyphRun(trailingAt_, glyphs);
    painter->setPen(l.noteInk);
    for (const QGlyphRun& glyphs : noteGlyphs_)
        painter->drawGlyphRun(noteAt_, glyphs);
}

} // namespace zv
