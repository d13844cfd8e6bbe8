// The dictionary joined to its neighbours: the learning switch of the settings, every dictation
// the history records (which learnt pairs it used, which pairs it applied), the watch of the field
// after a delivery (which hands the user's corrections to the learning intake and hears of removed
// words and unlearnt pairs), and the notice of every learnt batch with its undo.

#include "app/Application.h"

#include "app/ApplicationSeams.h"
#include "controller/DictationPipeline.h"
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
    dictionaryLearning_->attach(settings_.get());
    QObject::connect(history_.get(), &HistoryStore::recorded, history_.get(),
                     [dictionary](const QString& raw, const QString& finalText,
                                  const std::optional<QString>& dictationID) {
                         if (dictionary)
                             dictionary->noteRecordedDictation(raw, finalText, dictationID);
                     });
    started(QStringLiteral("dictionary learning"), [this] {
        if (history_)
            QObject::disconnect(history_.get(), &HistoryStore::recorded, nullptr, nullptr);
        if (dictionaryLearning_)
            dictionaryLearning_->attach(nullptr);
    });

    autoDictionary_ = std::make_unique<AutoDictionaryObserver>(AutoDictionaryObserver::Setup{
        .defaults = defaults_, .fields = fields_.get(), .ownPID = QCoreApplication::applicationPid()});
    const QPointer<AutoDictionaryObserver> observer(autoDictionary_.get());
    const QPointer<SettingsStore> settings(settings_.get());
    autoDictionary_->configure(dictionary_.get(), session_.get(), settings_.get());
    QObject::connect(dictionary_.get(), &DictionaryStore::forgotten, autoDictionary_.get(),
                     [observer](const QString& word) {
                         if (observer)
                             observer->noteForgotten(word);
                     });
    QObject::connect(dictionary_.get(), &DictionaryStore::unlearned, autoDictionary_.get(),
                     [observer](const DictionaryStore::Pairs& pairs) {
                         if (observer)
                             observer->noteUnlearned(pairs);
                     });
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
        if (dictionary_)
            QObject::disconnect(dictionary_.get(), nullptr, autoDictionary_.get(), nullptr);
        autoDictionary_.reset();
    });
}

// Every learnt batch becomes a notice whose undo takes the batch back.
void Application::startDictionaryNotices() {
    const QPointer<DictionaryStore> dictionary(dictionary_.get());
    QObject::connect(dictionary_.get(), &DictionaryStore::learned, dictionary_.get(),
                     [controller = QPointer<DictationPipeline>(controller_.get()),
                      dictionary](const DictionaryLearningBatch& batch) {
                         if (!controller)
                             return;
                         const QUuid id = batch.id;
                         controller->seams().notices.post(
                             NotificationEvent::dictionaryLearned(id, batch.words, [dictionary, id] {
                                 if (dictionary)
                                     dictionary->undoLearnedBatch(id);
                             }));
                     });
    started(QStringLiteral("dictionary notices"), [this] {
        if (dictionary_)
            QObject::disconnect(dictionary_.get(), &DictionaryStore::learned, nullptr, nullptr);
    });
}

} // namespace zv
