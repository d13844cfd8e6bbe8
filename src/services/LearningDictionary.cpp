#include "services/LearningDictionary.h"

#include "services/AutoDictionaryObserver.h"
#include "stores/DictionaryStore.h"

namespace zv {

QStringList LearningDictionary::enabledReplacements() const {
    QStringList out;
    if (dictionary_)
        for (const ReplacementRule& rule : dictionary_->replacements())
            if (rule.enabled)
                out << rule.replacement;
    return out;
}

QStringList LearningDictionary::periodAbbreviationRules() const {
    QStringList out;
    if (dictionary_)
        for (const ReplacementRule& rule : dictionary_->replacements())
            if (rule.enabled && rule.replacement.endsWith(u'.'))
                out << rule.replacement;
    return out;
}

void LearningDictionary::resetLearning() {
    if (dictionary_)
        dictionary_->resetLearning();
}

void LearningDictionary::beginLearning(const QString& text, std::int64_t pid, const QString& dictationID,
                                       const QString& language) {
    if (observer_)
        observer_->begin(text, pid, dictationID, language);
}

std::optional<QString> LearningDictionary::learningObservationID() const {
    return observer_ ? observer_->observationID() : std::nullopt;
}

void LearningDictionary::closeLearning(const QString& reason) {
    if (observer_)
        observer_->close(reason);
}

void LearningDictionary::beginAutoDictionary(const QString& text, std::int64_t pid,
                                             const QString& dictationID, const QString& language) {
    if (observer_)
        observer_->begin(text, pid, dictationID, language);
}

void LearningDictionary::cancelAutoDictionary() {
    if (observer_)
        observer_->cancel();
}

void LearningDictionary::userActivity(bool editingKey, bool plainReturn) {
    if (observer_)
        observer_->noteUserActivity(editingKey, plainReturn);
}

void LearningDictionary::closeObservation(const QString& reason) {
    if (observer_)
        observer_->close(reason);
}

} // namespace zv
