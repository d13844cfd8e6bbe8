#include "components/TextLine.h"

#include <QGuiApplication>
#include <QRawFont>
#include <QTextLayout>

#include <algorithm>

#include <cmath>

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

} // namespace zv
