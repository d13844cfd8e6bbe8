#pragma once
// The dictionary as a dictation uses it: its replacement rules and the automatic learning.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

namespace zv {

// The dictionary and automatic learning.
class DictionarySeam {
public:
    virtual ~DictionarySeam() = default;
    // Live learning: an insert to watch, the observation running now, and closing it.
    virtual void beginLearning(const QString& text, std::int64_t pid, const QString& dictationID,
                               const QString& language) = 0;
    virtual std::optional<QString> learningObservationID() const = 0;
    virtual void closeLearning(const QString& reason) = 0;
    // The automatic dictionary after a pasted dictation.
    virtual void beginAutoDictionary(const QString& text, std::int64_t pid, const QString& dictationID,
                                     const QString& language) = 0;
    virtual void cancelAutoDictionary() = 0;
    virtual void resetLearning() = 0;
    virtual void userActivity(bool editingKey, bool plainReturn) = 0;
    virtual void closeObservation(const QString& reason) = 0;
    // The enabled replacement rules' replacement texts, in their order.
    virtual QStringList enabledReplacements() const = 0;
    virtual QStringList periodAbbreviationRules() const = 0;
};

} // namespace zv
