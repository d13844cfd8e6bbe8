#include "session/DictationStartAdjustments.h"

#include "text/Characters.h"
#include "text/DictationMarkers.h"

#include <QRegularExpression>

namespace zv {

std::optional<QString> DictationStartAdjustments::contextText(const QString& text, qsizetype limit,
                                                              bool keepEnd) {
    static const QRegularExpression blankLines(QStringLiteral("\\n[ \\t]*(\\n[ \\t]*)+\\n"));
    QString cleaned = DictationMarkers::remove(text);
    cleaned.replace(blankLines, QStringLiteral("\n\n"));
    cleaned = cleaned.trimmed();
    if (cleaned.size() > limit)
        cleaned = (keepEnd ? chars::suffix(cleaned, limit) : chars::prefix(cleaned, limit)).toString();
    return cleaned.isEmpty() ? std::nullopt : std::optional(cleaned);
}

void DictationStartAdjustments::apply(DictationConfig& config) const {
    if (fieldContextEnabled) {
        config.precedingContext.reset();
        config.followingContext.reset();
        if (fieldText) {
            config.precedingContext = contextText(fieldText->before, fieldText->live ? 1500 : 200, true);
            config.followingContext = contextText(fieldText->after, fieldText->live ? 300 : 200, false);
        }
    }
    if (usesOpusUplink)
        config.audioCodec = QStringLiteral("opus");
    else
        config.audioCodec.reset();
    if (mode == DictationOutputMode::liveCollection) {
        config.precedingContext.reset();
        config.followingContext.reset();
    }
}

} // namespace zv
