#pragma once
// What the items that lay out and draw their own text in place of Text items share: a style's
// font as a Text item sets it, and one unwrapped line laid out as a Text item lays it out.

#include "components/TextStyle.h"

#include <QFont>
#include <QGlyphRun>
#include <QList>
#include <QString>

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

} // namespace zv
