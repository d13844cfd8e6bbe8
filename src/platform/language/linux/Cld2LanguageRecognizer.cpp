#include "platform/language/linux/Cld2LanguageRecognizer.h"

#include <cld2/public/compact_lang_det.h>

#include <QByteArray>

namespace zv {

std::optional<LanguageHypothesis>
Cld2LanguageRecognizer::dominantLanguage(const QString& text, const QStringList& candidates) const {
    const QByteArray utf8 = text.toUtf8();
    if (utf8.trimmed().isEmpty() || candidates.isEmpty())
        return std::nullopt;
    CLD2::Language languages[3];
    int percents[3] = {};
    int textBytes = 0;
    bool reliable = false;
    CLD2::ExtDetectLanguageSummary(utf8.constData(), int(utf8.size()), true, languages, percents, &textBytes,
                                   &reliable);
    std::optional<LanguageHypothesis> best;
    for (int i = 0; i < 3; ++i) {
        const QString code = QString::fromLatin1(CLD2::LanguageCode(languages[i])).left(2).toLower();
        if (percents[i] <= 0 || !candidates.contains(code))
            continue;
        const double probability = (percents[i] / 100.0) * (reliable ? 1.0 : 0.5);
        if (!best || probability > best->probability)
            best = LanguageHypothesis{code, probability};
    }
    return best;
}

} // namespace zv
