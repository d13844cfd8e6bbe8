#include "platform/language/sim/SimLanguageRecognizer.h"

#include <QRegularExpression>

namespace zv::sim {

std::optional<LanguageHypothesis>
SimLanguageRecognizer::dominantLanguage(const QString& text, const QStringList& candidates) const {
    std::optional<LanguageHypothesis> found;
    if (auto it = answers.constFind(text); it != answers.constEnd()) {
        found = *it;
    } else {
        static const QStringList german =
            QStringLiteral("der die das und ist nicht ich ein eine mit").split(u' ');
        static const QStringList english =
            QStringLiteral("the and is not a with this that you of").split(u' ');
        int de = 0;
        int en = 0;
        for (const QString& word :
             text.toLower().split(QRegularExpression(QStringLiteral("\\W+")), Qt::SkipEmptyParts)) {
            de += german.contains(word);
            en += english.contains(word);
        }
        if (de != en)
            found = LanguageHypothesis{de > en ? QStringLiteral("de") : QStringLiteral("en"), 0.9};
    }
    if (found && !candidates.contains(found->language))
        return std::nullopt;
    return found;
}

} // namespace zv::sim
