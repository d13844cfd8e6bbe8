#include "views/DictionaryPageModel.h"

#include "services/AutoDictionaryObserver.h"
#include "stores/DictionaryWordList.h"
#include "stores/SettingsStore.h"

#include <QCoreApplication>
#include <QVariantMap>

namespace zv {

namespace detail_DictionaryPageModel {

QString tr(const char* text) {
    return QCoreApplication::translate("WoerterbuchView", text);
}

} // namespace detail_DictionaryPageModel

QString dictionaryTerm(const QString& query) {
    return query.trimmed();
}

bool dictionaryHasExactMatch(const QList<DictionaryWord>& words, const QString& term) {
    for (const DictionaryWord& w : words) {
        if (DictionaryWordList::equalIgnoringCase(w.word, term))
            return true;
    }
    return false;
}

std::vector<DictionaryEntry> dictionaryEntries(const QList<DictionaryWord>& words, const QString& term) {
    std::vector<DictionaryEntry> entries;
    for (const DictionaryWord& w : words) {
        if (!term.isEmpty() && !w.word.contains(term, Qt::CaseInsensitive))
            continue;
        QStringList heard;
        for (const DictionaryCorrection& c : w.corrections) {
            const QString quoted = QCoreApplication::translate("WoerterbuchView", "„%1“").arg(c.from);
            if (!heard.contains(quoted))
                heard.push_back(quoted);
        }
        entries.push_back({w.word, w.source == DictionaryWordSource::Auto, heard.join(QStringLiteral(", "))});
    }
    return entries;
}

std::optional<DictionaryRejection> dictionaryRejection(DictionaryStore::EntryOutcome outcome) {
    using detail_DictionaryPageModel::tr;
    switch (outcome) {
    case DictionaryStore::EntryOutcome::added:
    case DictionaryStore::EntryOutcome::empty:
        return std::nullopt;
    case DictionaryStore::EntryOutcome::duplicate:
        return DictionaryRejection{QCoreApplication::translate("WoerterbuchView", "Schon im Wörterbuch."),
                                   false};
    case DictionaryStore::EntryOutcome::tooLong:
        return DictionaryRejection{
            QCoreApplication::translate("WoerterbuchView", "Dieser Begriff ist zu lang fürs Wörterbuch."),
            true};
    case DictionaryStore::EntryOutcome::tooManyWords:
        return DictionaryRejection{
            QCoreApplication::translate("WoerterbuchView",
                                        "Bitte einzelne Wörter oder kurze Begriffe – keine Sätze."),
            true};
    }
    return std::nullopt;
}

DictionaryPageModel::DictionaryPageModel(DictionaryStore& store, SettingsStore& settings,
                                         AutoDictionaryObserver* observer)
    : store_(store), settings_(settings), observer_(observer) {
    connect(&store_, &DictionaryStore::wordsChanged, this, &DictionaryPageModel::wordsChanged);
    connect(&store_, &DictionaryStore::syncErrorChanged, this, &DictionaryPageModel::errorsChanged);
    connect(&store_, &DictionaryStore::learningErrorChanged, this, &DictionaryPageModel::errorsChanged);
    connect(&settings_, &SettingsStore::autoDictionaryLearningChanged, this,
            &DictionaryPageModel::autoLearningChanged);
}

bool DictionaryPageModel::autoLearning() const {
    return settings_.autoDictionaryLearning();
}

void DictionaryPageModel::setAutoLearning(bool on) {
    if (on == settings_.autoDictionaryLearning())
        return;
    settings_.setAutoDictionaryLearning(on);
    if (on)
        return;
    if (observer_)
        observer_->cancel();
    store_.resetLearning();
}

void DictionaryPageModel::pageShown() {
    store_.requestSync();
}

void DictionaryPageModel::removeEntry(const QString& word, bool learned, bool hasHeardAs) {
    if (learned || hasHeardAs)
        store_.unlearnWord(word);
    if (!learned)
        store_.removeWord(word);
}

void DictionaryPageState::setModel(DictionaryPageModel* model) {
    if (model_ == model)
        return;
    disconnect(wordsChanged_);
    model_ = model;
    if (model_)
        wordsChanged_ =
            connect(model_, &DictionaryPageModel::wordsChanged, this, &DictionaryPageState::changed);
    Q_EMIT changed();
}

void DictionaryPageState::setQuery(const QString& query) {
    if (query_ == query)
        return;
    query_ = query;
    rejection_.reset();
    Q_EMIT changed();
}

QString DictionaryPageState::addLabel() const {
    const QString term = dictionaryTerm(query_);
    if (!model_ || term.isEmpty() || dictionaryHasExactMatch(model_->store().words(), term))
        return {};
    return QCoreApplication::translate("WoerterbuchView", "„%1“ hinzufügen").arg(term);
}

QVariantList DictionaryPageState::entries() const {
    QVariantList list;
    if (!model_)
        return list;
    for (const DictionaryEntry& e : dictionaryEntries(model_->store().words(), dictionaryTerm(query_))) {
        list.push_back(QVariantMap{{QStringLiteral("word"), e.word},
                                   {QStringLiteral("learned"), e.learned},
                                   {QStringLiteral("heardAs"), e.heardAs}});
    }
    return list;
}

bool DictionaryPageState::showsGlossary() const {
    return model_ && (model_->wordCount() > 0 || !dictionaryTerm(query_).isEmpty());
}

bool DictionaryPageState::showsEmptyState() const {
    return model_ && !showsGlossary();
}

void DictionaryPageState::add() {
    if (!model_)
        return;
    const QString term = dictionaryTerm(query_);
    if (term.isEmpty())
        return;
    const auto outcome = model_->store().addWord(term);
    if (outcome == DictionaryStore::EntryOutcome::added) {
        rejection_.reset();
        query_.clear();
        Q_EMIT changed();
        return;
    }
    if (auto rejection = dictionaryRejection(outcome)) {
        rejection_ = std::move(rejection);
        Q_EMIT changed();
    }
}

} // namespace zv
