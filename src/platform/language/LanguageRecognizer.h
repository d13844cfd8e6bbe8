#pragma once
// Recognising the language of a text among a few candidates: the most likely one with its
// probability, or nothing when the text gives no hint of any candidate.

#include "platform/PlatformChoice.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace zv {

struct LanguageHypothesis {
    // Two-letter code ("de").
    QString language;
    // 0…1.
    double probability = 0;
};

class LanguageRecognizer {
public:
    virtual ~LanguageRecognizer() = default;
    // The most likely of `candidates` (two-letter codes) for `text`. Runs in the caller's thread.
    virtual std::optional<LanguageHypothesis> dominantLanguage(const QString& text,
                                                               const QStringList& candidates) const = 0;
};

// Real: the compact language detector (CLD2).
std::shared_ptr<LanguageRecognizer> makeLanguageRecognizer(PlatformChoice choice);

} // namespace zv
