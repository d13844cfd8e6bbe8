#include "components/TextLine.h"

#include <QGuiApplication>
#include <QRawFont>
#include <QTextLayout>

#include <algorithm>

#include <cmath>

namespace zv::detail_TextLine {

QTextOption singleLine() {
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setUseDesignMetrics(true);
    return option;
}

} // namespace zv::detail_TextLine

namespace zv {

QFont textItemFont(const ZVTextStyle& style) {
    QFont font = style.font();
    font.setPointSizeF(std::round(font.pointSizeF() * 2) / 2);
    return font;
}

TextLine layOutLine(const QString& text, const QFont& font) {
    QTextLayout layout(text, font);
    // The glyphs shaped to lay the line out are the ones returned: kept past endLayout(), which
    // would otherwise drop them and have glyphRuns() shape the text a second time.
    layout.setCacheEnabled(true);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setUseDesignMetrics(true);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid())
        line.setLineWidth(1e6);
    layout.endLayout();
    if (!line.isValid())
        return {};
    return {layout.glyphRuns(), line.naturalTextWidth(), std::ceil(line.height()), line.ascent()};
}

TextLine layOutFigures(const QString& text, const QFont& font) {
    TextLine line = layOutLine(text, font);
    if (line.glyphs.isEmpty() || line.glyphs.front().positions().isEmpty())
        return line;
    // Laid out again from each glyph's own advance, a digit's being the widest digit's: no pair
    // of them is kerned, as figures of equal width never are.
    qreal x = line.glyphs.front().positions().front().x();
    const qreal start = x;
    for (QGlyphRun& run : line.glyphs) {
        const QRawFont raw = run.rawFont();
        const QList<quint32> digits = raw.glyphIndexesForString(QStringLiteral("0123456789"));
        qreal widest = 0;
        for (const QPointF& advance : raw.advancesForGlyphIndexes(digits, QRawFont::UseDesignMetrics))
            widest = std::max(widest, advance.x());
        const QList<quint32> glyphs = run.glyphIndexes();
        const QList<QPointF> advances = raw.advancesForGlyphIndexes(glyphs, QRawFont::UseDesignMetrics);
        QList<QPointF> positions = run.positions();
        for (qsizetype i = 0; i < glyphs.size() && i < positions.size() && i < advances.size(); ++i) {
            const qreal advance = advances[i].x();
            if (digits.contains(glyphs[i])) {
                positions[i].setX(x + (widest - advance) / 2);
                x += widest;
            } else {
                positions[i].setX(x);
                x += advance;
            }
        }
        run.setPositions(positions);
    }
    line.width = x - start;
    return line;
}

KeptLines::KeptLines(qsizetype limit) : lines_(limit) {
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        QObject::connect(app, &QGuiApplication::fontDatabaseChanged, app, [this] { lines_.clear(); });
}

const TextLine& KeptLines::line(const QString& text, const QFont& font) {
    if (font != font_) {
        lines_.clear();
        font_ = font;
    }
    return lines_.line(text, font);
}

qreal ellipsisWidth(const QFont& font) {
    using namespace detail_TextLine;
    QTextLayout ellipsis(QString(QChar(0x2026)), font);
    ellipsis.setTextOption(singleLine());
    ellipsis.beginLayout();
    QTextLine line = ellipsis.createLine();
    line.setLineWidth(1e6);
    ellipsis.endLayout();
    return line.naturalTextWidth();
}

WrappedText wrapPlainText(const QString& source, const QFont& font, qreal width, int maxLines,
                          qreal lineHeight, qreal ellipsisWidth) {
    using namespace detail_TextLine;
    WrappedText body;
    // As a Text item shows plain text: line breaks are line separators.
    QString text = source;
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(text, font);
    // The glyphs shaped to break the lines are the ones drawn: kept past endLayout(), which would
    // otherwise drop them and have glyphRuns() shape the text a second time.
    layout.setCacheEnabled(true);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setUseDesignMetrics(true);
    if (text.isRightToLeft())
        option.setAlignment(Qt::AlignRight);
    layout.setTextOption(option);
    const qreal lineWidth = std::max<qreal>(0, width);
    QList<QTextLine> lines;
    qreal y = 0;
    layout.beginLayout();
    while (int(lines.size()) < maxLines) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(lineWidth);
        line.setPosition(QPointF(0, y));
        y += lineHeight > 0 ? lineHeight : line.height();
        lines.push_back(line);
    }
    layout.endLayout();
    if (lines.isEmpty()) {
        const QFontMetricsF metrics(font);
        body.height = lineHeight > 0 ? lineHeight : metrics.height();
        body.baseline = metrics.ascent();
        return body;
    }
    body.height = y;
    body.baseline = lines.front().ascent();
    const QTextLine& last = lines.back();
    const bool goesOn = last.textStart() + last.textLength() < text.size();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QTextLine& line = lines[i];
        if (i + 1 < lines.size() || !goesOn) {
            body.glyphs.append(line.glyphRuns());
            body.lines.push_back(text.mid(line.textStart(), line.textLength()));
            continue;
        }
        // The last line shows as much of the rest as fits before an ellipsis, grapheme by
        // grapheme as a Text item elides.
        const QString rest = text.mid(last.textStart());
        QTextLayout restLayout(rest, font);
        restLayout.setTextOption(singleLine());
        restLayout.beginLayout();
        QTextLine restLine = restLayout.createLine();
        restLine.setLineWidth(1e6);
        restLayout.endLayout();
        // A line break ends the last line: the ellipsis takes its place where it fits.
        const qreal available = lineWidth - ellipsisWidth;
        const qsizetype lineBreak = rest.indexOf(QChar::LineSeparator);
        const qsizetype end = lineBreak >= 0 ? lineBreak : rest.size();
        QString elided;
        if (lineBreak >= 0 && restLine.cursorToX(int(lineBreak)) <= available) {
            elided = rest.left(lineBreak) + QChar(0x2026);
        } else if (available >= 0) {
            int pos = 0;
            int next = 0;
            do {
                pos = next;
                next = restLayout.nextCursorPosition(pos);
            } while (next < end && restLine.cursorToX(next) < available);
            elided = rest.left(pos) + QChar(0x2026);
        }
        QTextLayout elideLayout(elided, font);
        elideLayout.setCacheEnabled(true);
        elideLayout.setTextOption(singleLine());
        elideLayout.beginLayout();
        QTextLine elideLine = elideLayout.createLine();
        if (elideLine.isValid()) {
            elideLine.setLineWidth(1e6);
            elideLine.setPosition(QPointF(0, line.y()));
        }
        elideLayout.endLayout();
        body.glyphs.append(elideLayout.glyphRuns());
        body.lines.push_back(elided);
    }
    return body;
}

} // namespace zv
