#pragma once
// Language recognition by table: a text set by the test answers its hypothesis; any other text
// answers by a few marker words of German and English, with a fixed probability.

#include "platform/language/LanguageRecognizer.h"

#include <QHash>

namespace zv::sim {

class SimLanguageRecognizer final : public LanguageRecognizer {
public:
    std::optional<LanguageHypothesis> dominantLanguage(const QString& text,
                                                       const QStringList& candidates) const override;

    QHash<QString, LanguageHypothesis> answers;
};

} // namespace zv::sim
