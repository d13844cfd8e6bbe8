// The dictionary joined to its neighbours: the learning switch of the settings, every dictation
// the history records (which learnt pairs it used, which pairs it applied), and the dictation
// controller (what a dictation takes of the dictionary, the reset of learning when dictation is
// switched off, and the notice of every learnt batch with its undo).

#include "app/Application.h"

#include "history/HistoryStore.h"
#include "models/Notification.h"
#include "stores/DictationController.h"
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

void Application::dictionaryControllerSeams() {
    DictationController* c = controller_.get();
    const QPointer<DictionaryStore> dictionary(dictionary_.get());
    c->enabledReplacements = [dictionary] {
        QStringList out;
        if (dictionary)
            for (const ReplacementRule& rule : dictionary->replacements())
                if (rule.enabled)
                    out << rule.replacement;
        return out;
    };
    // Enabled rules written with a final period are abbreviations to the final-period rule.
    c->periodAbbreviationRules = [dictionary] {
        QStringList out;
        if (dictionary)
            for (const ReplacementRule& rule : dictionary->replacements())
                if (rule.enabled && rule.replacement.endsWith(u'.'))
                    out << rule.replacement;
        return out;
    };
    c->resetDictionaryLearning = [dictionary] {
        if (dictionary)
            dictionary->resetLearning();
    };
    c->dictationInputs = [dictionary] {
        DictationConfig::Inputs inputs;
        if (!dictionary)
            return inputs;
        inputs.manualWords = dictionary->manualWords();
        for (const ReplacementRule& rule : dictionary->replacements())
            inputs.replacementRules.push_back({rule.original, rule.replacement, rule.enabled});
        return inputs;
    };
    dictionary_->onLearned = [controller = QPointer<DictationController>(c),
                              dictionary](const DictionaryLearningBatch& batch) {
        if (!controller || !controller->postNotice)
            return;
        const QUuid id = batch.id;
        controller->postNotice(
            NotificationEvent::dictionaryLearned(id, batch.words, [controller, dictionary, id] {
                if (controller && dictionary)
                    dictionary->undoLearnedBatch(id);
            }));
    };
    started(QStringLiteral("dictionary controller seams"), [this] {
        if (dictionary_)
            dictionary_->onLearned = nullptr;
    });
}

} // namespace zv
