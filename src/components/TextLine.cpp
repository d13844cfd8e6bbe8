#include "components/TextLine.h"

#include <QTextLayout>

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

} // namespace zv
