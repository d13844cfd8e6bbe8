#pragma once
// Language recognition with CLD2. Its percentages of the text's bytes per language, among the
// candidates, become the probability; a result CLD2 itself calls unreliable counts half.

#include "platform/language/LanguageRecognizer.h"

namespace zv {

class Cld2LanguageRecognizer final : public LanguageRecognizer {
public:
    std::optional<LanguageHypothesis> dominantLanguage(const QString& text,
                                                       const QStringList& candidates) const override;
};

} // namespace zv
