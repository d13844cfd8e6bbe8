// The dictionary joined to its neighbours: the learning switch of the settings, every dictation
// the history records (which learnt pairs it used, which pairs it applied), the watch of the field
// after a delivery (which hands the user's corrections to the learning intake and hears of removed
// words and unlearnt pairs), and the dictation controller (what a dictation takes of the
// dictionary, the reset of learning when dictation is switched off, and the notice of every learnt
// batch with its undo).

#include "app/Application.h"

#include "app/ApplicationSeams.h"
#include "controller/DictationController.h"
#include "history/HistoryStore.h"
#include "models/Notification.h"
#include "services/AutoDictionaryObserver.h"
#include "stores/DictionaryStore.h"
#include "stores/SettingsStore.h"

#include <QCoreApplication>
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

    autoDictionary_ = std::make_unique<AutoDictionaryObserver>(
        AutoDictionaryObserver::Setup{.defaults = defaults_,
                                      .fields = fields_.get(),
                                      .frontmostPID = {},
                                      .ownPID = QCoreApplication::applicationPid()});
    const QPointer<AutoDictionaryObserver> observer(autoDictionary_.get());
    const QPointer<SettingsStore> settings(settings_.get());
    autoDictionary_->configure(dictionary_.get(), session_.get(),
                               [settings] { return settings && settings->autoDictionaryLearning(); });
    dictionary_->onForgotten = [observer](const QString& word) {
        if (observer)
            observer->noteForgotten(word);
    };
    dictionary_->onUnlearned = [observer](const DictionaryStore::Pairs& pairs) {
        if (observer)
            observer->noteUnlearned(pairs);
    };
    // Switching learning off ends the watch without handing anything on and drops what the
    // dictionary was still learning.
    const QMetaObject::Connection switched =
        QObject::connect(settings_.get(), &SettingsStore::autoDictionaryLearningChanged,
                         autoDictionary_.get(), [observer, dictionary, settings] {
                             if (!settings || settings->autoDictionaryLearning())
                                 return;
                             if (observer)
                                 observer->cancel();
                             if (dictionary)
                                 dictionary->resetLearning();
                         });
    started(QStringLiteral("auto dictionary observer"), [this, switched] {
        QObject::disconnect(switched);
        if (dictionary_) {
            dictionary_->onForgotten = nullptr;
            dictionary_->onUnlearned = nullptr;
        }
        autoDictionary_.reset();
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

void ApplicationDictionary::beginLearning(const QString& text, std::int64_t pid, const QString& dictationID,
                                          const QString& language) {
    if (observer_)
        observer_->begin(text, pid, dictationID, language);
}

std::optional<QString> ApplicationDictionary::learningObservationID() const {
    return observer_ ? observer_->observationID() : std::nullopt;
}

void ApplicationDictionary::closeLearning(const QString& reason) {
    if (observer_)
        observer_->close(reason);
}

void ApplicationDictionary::beginAutoDictionary(const QString& text, std::int64_t pid,
                                                const QString& dictationID, const QString& language) {
    if (observer_)
        observer_->begin(text, pid, dictationID, language);
}

void ApplicationDictionary::cancelAutoDictionary() {
    if (observer_)
        observer_->cancel();
}

void ApplicationDictionary::userActivity(bool editingKey, bool plainReturn) {
    if (observer_)
        observer_->noteUserActivity(editingKey, plainReturn);
}

void ApplicationDictionary::closeObservation(const QString& reason) {
    if (observer_)
        observer_->close(reason);
}

std::optional<DictationConfig::Inputs> ApplicationFrontApp::dictationInputs() const {
    const DictionaryStore* dictionary = services_.dictionary;
    if (!dictionary)
        return std::nullopt;
    DictationConfig::Inputs inputs;
    inputs.manualWords = dictionary->manualWords();
    for (const ReplacementRule& rule : dictionary->replacements())
        inputs.replacementRules.push_back({rule.original, rule.replacement, rule.enabled});
    inputs.textModuleNames = textModuleNamesFor(services_.textModules);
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
        controller->seams().notices.post(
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
