#pragma once
// What the items that lay out and draw their own text in place of Text items share: a style's
// font as a Text item sets it, and one unwrapped line laid out as a Text item lays it out.

#include "components/TextStyle.h"

#include <QFont>
#include <QGlyphRun>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace zv {

// The font of `style` as a Text item sets it: in half points.
QFont textItemFont(const ZVTextStyle& style);

// A line of plain text, unwrapped, with design metrics as Text items lay out: its glyphs, its
// natural width, its height rounded up and its ascent. Empty for an empty text.
struct TextLine {
    QList<QGlyphRun> glyphs;
    qreal width = 0;
    qreal height = 0;
    qreal ascent = 0;
};
TextLine layOutLine(const QString& text, const QFont& font);
// The same with digits of equal width (a clock time, a length): each digit takes the width of the
// font's widest, centred in it, so times line up in a column whatever their digits.
TextLine layOutFigures(const QString& text, const QFont& font);

// The width of an ellipsis in `font`, as one line lays it out.
qreal ellipsisWidth(const QFont& font);

// Plain text wrapped at `width` as a Text item wraps and elides it (line breaks are line
// separators): at most `maxLines` lines, each `lineHeight` high (0: the font's own), the last cut
// grapheme by grapheme before an ellipsis `ellipsisWidth` wide where the text goes on. The glyphs
// that broke the lines are the ones to draw; `lines` holds the text each line shows, `height`
// their height and `baseline` the first one's ascent. Any thread.
struct WrappedText {
    QList<QGlyphRun> glyphs;
    QStringList lines;
    qreal height = 0;
    qreal baseline = 0;
};
WrappedText wrapPlainText(const QString& text, const QFont& font, qreal width, int maxLines, qreal lineHeight,
                          qreal ellipsisWidth);

// Lines of one font for texts that many items show again (cap labels, times, titles): each is
// laid out once and drawn from its glyphs wherever it goes. Main thread only. A table is kept for
// the whole run and never destroyed (glyphs destroyed after the application object would free
// their fonts twice); past `limit` texts it starts empty again.
class LaidOutLines {
public:
    using LayOut = TextLine (*)(const QString&, const QFont&);
    explicit LaidOutLines(qsizetype limit, LayOut layOut = layOutLine) : limit_(limit), layOut_(layOut) {}

    const TextLine& line(const QString& text, const QFont& font) {
        auto found = lines_.constFind(text);
        if (found == lines_.constEnd())
            found = keep(text, layOut_(text, font));
        return *found;
    }
    bool contains(const QString& text) const { return lines_.contains(text); }
    // Keeps a line laid out elsewhere (ahead of need, say).
    QHash<QString, TextLine>::const_iterator keep(const QString& text, TextLine line) {
        if (lines_.size() > limit_)
            lines_.clear();
        return lines_.insert(text, std::move(line));
    }
    void clear() { lines_.clear(); }

private:
    qsizetype limit_;
    LayOut layOut_;
    QHash<QString, TextLine> lines_;
};

// Lines that every window shows again in the one font it asks for (titles, captions, a name),
// kept for the whole run like a table above: another font, or a change of the application's
// fonts, lays them out anew. Made once with `new` and never destroyed. Main thread only.
class KeptLines {
public:
    explicit KeptLines(qsizetype limit);
    const TextLine& line(const QString& text, const QFont& font);

private:
    QFont font_;
    LaidOutLines lines_;
};

} // namespace zv
