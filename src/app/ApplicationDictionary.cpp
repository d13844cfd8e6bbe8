// The dictionary joined to its neighbours: the learning switch of the settings, every dictation
// the history records (which learnt pairs it used, which pairs it applied), and the dictation
// controller (what a dictation takes of the dictionary, the reset of learning when dictation is
// switched off, and the notice of every learnt batch with its undo).

#include "app/Application.h"

#include "app/ApplicationSeams.h"
#include "controller/DictationController.h"
#include "history/HistoryStore.h"
#include "models/Notification.h"
#include "stores/DictionaryStore.h"
#include "stores/SettingsStore.h"

#include <QPointer>

namespace zv {

void Application::startDictionary() {
    const QPointer<DictionaryStore> dictionary(dictionary_.get());
    dictionary_->learningEnabled = [settings = QPointer<SettingsStore>(settings_.get())] {
        return settings && settings->autoDictionaryLearning();
    };
    history_->onRecorded = [dictionary](const QString& raw, const QString& finalText,
                                        const std::optional<QString>& dictationID) {
        if (dictionary)
            dictionary->noteRecordedDictation(raw, finalText, dictationID);
    };
    started(QStringLiteral("dictionary learning"), [this] {
        if (history_)
            history_->onRecorded = nullptr;
        if (dictionary_)
            dictionary_->learningEnabled = nullptr;
    });
}

QStringList ApplicationDictionary::enabledReplacements() const {
    QStringList out;
    if (dictionary_)
        for (const ReplacementRule& rule : dictionary_->replacements())
            if (rule.enabled)
                out << rule.replacement;
    return out;
}

QStringList ApplicationDictionary::periodAbbreviationRules() const {
    QStringList out;
    if (dictionary_)
        for (const ReplacementRule& rule : dictionary_->replacements())
            if (rule.enabled && rule.replacement.endsWith(u'.'))
                out << rule.replacement;
    return out;
}

void ApplicationDictionary::resetLearning() {
    if (dictionary_)
        dictionary_->resetLearning();
}

std::optional<DictationConfig::Inputs> ApplicationFrontApp::dictationInputs() const {
    const DictionaryStore* dictionary = services_.dictionary;
    if (!dictionary)
        return std::nullopt;
    DictationConfig::Inputs inputs;
    inputs.manualWords = dictionary->manualWords();
    for (const ReplacementRule& rule : dictionary->replacements())
        inputs.replacementRules.push_back({rule.original, rule.replacement, rule.enabled});
    return inputs;
}

// Every learnt batch becomes a notice whose undo takes the batch back.
void Application::startDictionaryNotices() {
    const QPointer<DictionaryStore> dictionary(dictionary_.get());
    dictionary_->onLearned = [controller = QPointer<DictationController>(controller_.get()),
                              dictionary](const DictionaryLearningBatch& batch) {
        if (!controller)
            return;
        const QUuid id = batch.id;
        controller->seams().notices->post(
            NotificationEvent::dictionaryLearned(id, batch.words, [dictionary, id] {
                if (dictionary)
                    dictionary->undoLearnedBatch(id);
            }));
    };
    started(QStringLiteral("dictionary notices"), [this] {
        if (dictionary_)
            dictionary_->onLearned = nullptr;
    });
}

} // namespace zv
