#pragma once
// The dictionary's rules for the text a dictation produces, the reset of its learning, and the
// watch of the field after a delivery for the user's corrections.

#include "services/DictionarySeam.h"

namespace zv {

class AutoDictionaryObserver;
class DictionaryStore;

// The dictionary's rules for the text a dictation produces, the reset of its learning, and the
// watch of the field after a delivery for the user's corrections.
class LearningDictionary final : public DictionarySeam {
public:
    LearningDictionary(DictionaryStore* dictionary, AutoDictionaryObserver* observer)
        : dictionary_(dictionary), observer_(observer) {}

    void beginLearning(const QString& text, std::int64_t pid, const QString& dictationID,
                       const QString& language) override;
    std::optional<QString> learningObservationID() const override;
    void closeLearning(const QString& reason) override;
    void beginAutoDictionary(const QString& text, std::int64_t pid, const QString& dictationID,
                             const QString& language) override;
    void cancelAutoDictionary() override;
    void resetLearning() override;
    void userActivity(bool editingKey, bool plainReturn) override;
    void closeObservation(const QString& reason) override;
    QStringList enabledReplacements() const override;
    // Enabled rules written with a final period are abbreviations to the final-period rule.
    QStringList periodAbbreviationRules() const override;

private:
    DictionaryStore* dictionary_ = nullptr;      // goes after the controller and its seams
    AutoDictionaryObserver* observer_ = nullptr; // likewise
};

} // namespace zv
