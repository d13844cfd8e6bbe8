#include "views/ReplacementsPageModel.h"

#include "services/AutoDictionaryObserver.h"

#include "stores/ConfirmCenter.h"
#include "stores/SettingsStore.h"

#include <QCoreApplication>
#include <QVariantMap>

namespace zv {

namespace detail_ReplacementsPageModel {

QString tr(const char* text) {
    return QCoreApplication::translate("ErsetzungenView", text);
}

std::optional<QUuid> parseID(const QString& text) {
    const QUuid id(text);
    if (id.isNull())
        return std::nullopt;
    return id;
}

} // namespace detail_ReplacementsPageModel

std::optional<ReplacementNotice> replacementNotice(DictionaryStore::EntryOutcome outcome, bool editing) {
    using detail_ReplacementsPageModel::tr;
    switch (outcome) {
    case DictionaryStore::EntryOutcome::added:
        return std::nullopt;
    case DictionaryStore::EntryOutcome::empty:
        if (!editing)
            return std::nullopt;
        return ReplacementNotice{
            QCoreApplication::translate("ErsetzungenView",
                                        "Diese Regel existiert nicht mehr – bitte neu anlegen."),
            false};
    case DictionaryStore::EntryOutcome::duplicate:
        return ReplacementNotice{
            QCoreApplication::translate("ErsetzungenView", "Diese Ersetzung gibt es schon."), false};
    case DictionaryStore::EntryOutcome::tooLong:
    case DictionaryStore::EntryOutcome::tooManyWords:
        return ReplacementNotice{
            QCoreApplication::translate(
                "ErsetzungenView", "Ein Auslöser ist zu lang – bitte einzelne Wörter oder kurze Begriffe."),
            true};
    }
    return std::nullopt;
}

QString replacementSuggestionMessage(const QString& from, const QString& to) {
    return QCoreApplication::translate("ErsetzungenView",
                                       "„%1“ wurde mehrfach zu „%2“ korrigiert – künftig immer ersetzen?")
        .arg(from, to);
}

ReplacementsPageModel::ReplacementsPageModel(DictionaryStore& store, ConfirmCenter& confirm,
                                             SettingsStore& settings,
                                             ReplacementSuggestionSource& suggestions)
    : store_(store), confirm_(confirm), settings_(settings), suggestions_(suggestions) {
    connect(&store_, &DictionaryStore::replacementsChanged, this, &ReplacementsPageModel::rulesChanged);
    connect(&store_, &DictionaryStore::syncErrorChanged, this, &ReplacementsPageModel::syncErrorChanged);
    connect(&settings_, &SettingsStore::testerUIActiveChanged, this,
            &ReplacementsPageModel::testerUIActiveChanged);
}

QVariantList ReplacementsPageModel::rules() const {
    QVariantList list;
    list.reserve(store_.replacements().size());
    for (const ReplacementRule& rule : store_.replacements()) {
        list.push_back(QVariantMap{{QStringLiteral("id"), rule.id.toString(QUuid::WithoutBraces)},
                                   {QStringLiteral("original"), rule.original},
                                   {QStringLiteral("replacement"), rule.replacement}});
    }
    return list;
}

bool ReplacementsPageModel::testerUIActive() const {
    return settings_.testerUIActive();
}

QList<ReplacementsPageModel::Suggestion> ReplacementsPageModel::loadSuggestions() const {
    return suggestions_.suggestions();
}

void ReplacementsPageModel::resolveSuggestion(const QString& from, const QString& to) {
    suggestions_.resolveSuggestion(from, to);
}

void ReplacementsPageModel::pageShown() {
    store_.requestSync();
}

void ReplacementsPageModel::confirmDelete(const QString& id) {
    using detail_ReplacementsPageModel::tr;
    const auto ruleID = detail_ReplacementsPageModel::parseID(id);
    if (!ruleID)
        return;
    ConfirmRequest request;
    request.title = QCoreApplication::translate("ErsetzungenView", "Ersetzung löschen?");
    request.message =
        QCoreApplication::translate("ErsetzungenView", "Diese Ersetzung wird endgültig vom Gerät entfernt.");
    ConfirmRequest::Action remove;
    remove.label = QCoreApplication::translate("ErsetzungenView", "Löschen");
    remove.role = ConfirmRequest::Action::Role::destructive;
    remove.handler = [store = QPointer<DictionaryStore>(&store_), ruleID = *ruleID] {
        if (store)
            store->removeReplacement(ruleID);
    };
    request.actions.push_back(std::move(remove));
    request.cancelLabel = QCoreApplication::translate("ErsetzungenView", "Abbrechen");
    confirm_.raise(std::move(request));
}

void ReplacementsPageState::setModel(ReplacementsPageModel* model) {
    if (model_ == model)
        return;
    model_ = model;
    Q_EMIT modelChanged();
}

void ReplacementsPageState::setDraftFrom(const QString& text) {
    if (draftFrom_ == text)
        return;
    draftFrom_ = text;
    setNotice(std::nullopt);
    Q_EMIT draftsChanged();
}

void ReplacementsPageState::setDraftTo(const QString& text) {
    if (draftTo_ == text)
        return;
    draftTo_ = text;
    setNotice(std::nullopt);
    Q_EMIT draftsChanged();
}

bool ReplacementsPageState::canAdd() const {
    return !draftFrom_.trimmed().isEmpty() && !draftTo_.trimmed().isEmpty();
}

QString ReplacementsPageState::editingID() const {
    return editingID_ ? editingID_->toString(QUuid::WithoutBraces) : QString();
}

QVariantList ReplacementsPageState::suggestions() const {
    QVariantList list;
    for (const auto& [from, to] : suggestions_) {
        list.push_back(QVariantMap{{QStringLiteral("from"), from},
                                   {QStringLiteral("to"), to},
                                   {QStringLiteral("message"), replacementSuggestionMessage(from, to)}});
    }
    return list;
}

void ReplacementsPageState::appeared() {
    if (!model_)
        return;
    reloadSuggestions();
    model_->pageShown();
}

void ReplacementsPageState::submit() {
    if (!model_)
        return;
    const QString from = draftFrom_.trimmed();
    const QString to = draftTo_.trimmed();
    if (from.isEmpty() || to.isEmpty())
        return;
    if (!applyOutcome(model_->store().addReplacement(from, to)))
        return;
    setNotice(std::nullopt);
    draftFrom_.clear();
    draftTo_.clear();
    Q_EMIT draftsChanged();
}

void ReplacementsPageState::startEditing(const QString& id) {
    if (const auto ruleID = detail_ReplacementsPageModel::parseID(id))
        setEditingID(ruleID);
}

void ReplacementsPageState::cancelEditing() {
    setEditingID(std::nullopt);
}

void ReplacementsPageState::commitEdit(const QString& id, const QString& original,
                                       const QString& replacement) {
    const auto ruleID = detail_ReplacementsPageModel::parseID(id);
    if (!model_ || !ruleID)
        return;
    const QString from = original.trimmed();
    const QString to = replacement.trimmed();
    if (from.isEmpty() || to.isEmpty())
        return;
    if (!applyOutcome(model_->store().updateReplacement(*ruleID, from, to)))
        return;
    setNotice(std::nullopt);
    setEditingID(std::nullopt);
}

void ReplacementsPageState::confirmDelete(const QString& id) {
    if (model_)
        model_->confirmDelete(id);
}

void ReplacementsPageState::acceptSuggestion(const QString& from, const QString& to) {
    if (!model_)
        return;
    const auto outcome = model_->store().addReplacement(from, to);
    model_->resolveSuggestion(from, to);
    reloadSuggestions();
    if (outcome == DictionaryStore::EntryOutcome::added ||
        outcome == DictionaryStore::EntryOutcome::duplicate)
        setNotice(std::nullopt);
}

void ReplacementsPageState::dismissSuggestion(const QString& from, const QString& to) {
    if (!model_)
        return;
    model_->resolveSuggestion(from, to);
    reloadSuggestions();
}

bool ReplacementsPageState::applyOutcome(DictionaryStore::EntryOutcome outcome) {
    if (outcome == DictionaryStore::EntryOutcome::added)
        return true;
    const bool editing = editingID_.has_value();
    auto notice = replacementNotice(outcome, editing);
    if (!notice)
        return false;
    setNotice(std::move(notice));
    if (outcome == DictionaryStore::EntryOutcome::empty)
        setEditingID(std::nullopt);
    return false;
}

void ReplacementsPageState::setNotice(std::optional<ReplacementNotice> notice) {
    if (notice_ == notice)
        return;
    notice_ = std::move(notice);
    Q_EMIT noticeChanged();
}

void ReplacementsPageState::setEditingID(std::optional<QUuid> id) {
    if (editingID_ == id)
        return;
    editingID_ = id;
    Q_EMIT editingIDChanged();
}

void ReplacementsPageState::reloadSuggestions() {
    suggestions_ = model_ ? model_->loadSuggestions() : QList<ReplacementsPageModel::Suggestion>{};
    Q_EMIT suggestionsChanged();
}

} // namespace zv
