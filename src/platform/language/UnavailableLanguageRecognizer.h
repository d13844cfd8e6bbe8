#pragma once
// A machine without language recognition: no text gives a hypothesis.

#include "platform/language/LanguageRecognizer.h"

namespace zv {

class UnavailableLanguageRecognizer final : public LanguageRecognizer {
public:
    std::optional<LanguageHypothesis> dominantLanguage(const QString&, const QStringList&) const override {
        return std::nullopt;
    }
};

} // namespace zv
