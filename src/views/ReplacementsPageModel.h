#pragma once
// The replacements page: spoken triggers written as fixed texts. ReplacementsPageModel is the
// page's link to the dictionary store, the confirmation dialog and the stored suggestions (the
// application object owns it); ReplacementsPageState is one shown page's own state (the typed
// texts, the rule being edited, the last refusal and the suggestions loaded when it appeared),
// made by the page and gone with it.

#include "stores/DictionaryStore.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUuid>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>
#include <utility>

namespace zv {

class ConfirmCenter;
class ReplacementSuggestionSource;
class SettingsStore;

struct ReplacementNotice {
    QString text;
    bool danger = false;
    bool operator==(const ReplacementNotice&) const = default;
};

// The note for an add or an edit that did not store; none for `added`. `empty` has a note only
// while a rule is being edited (its rule has gone).
std::optional<ReplacementNotice> replacementNotice(DictionaryStore::EntryOutcome outcome, bool editing);

// „from“ wurde mehrfach zu „to“ korrigiert – künftig immer ersetzen?
QString replacementSuggestionMessage(const QString& from, const QString& to);

class ReplacementsPageModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the application object makes the replacements page's model")
    // [{id, original, replacement}] in store order.
    Q_PROPERTY(QVariantList rules READ rules NOTIFY rulesChanged)
    Q_PROPERTY(QString syncError READ syncError NOTIFY syncErrorChanged)
    Q_PROPERTY(bool testerUIActive READ testerUIActive NOTIFY testerUIActiveChanged)

public:
    using Suggestion = std::pair<QString, QString>;

    ReplacementsPageModel(DictionaryStore& store, ConfirmCenter& confirm, SettingsStore& settings,
                          ReplacementSuggestionSource& suggestions);

    DictionaryStore& store() { return store_; }
    QVariantList rules() const;
    QString syncError() const { return store_.syncError().value_or(QString()); }
    bool testerUIActive() const;

    QList<Suggestion> loadSuggestions() const;
    void resolveSuggestion(const QString& from, const QString& to);

    // The page appeared: brings the rules up to date with the service.
    Q_INVOKABLE void pageShown();
    // Asks before the rule `id` is removed; only the destructive answer removes it.
    Q_INVOKABLE void confirmDelete(const QString& id);

Q_SIGNALS:
    void rulesChanged();
    void syncErrorChanged();
    void testerUIActiveChanged();

private:
    DictionaryStore& store_;
    ConfirmCenter& confirm_;
    SettingsStore& settings_;
    ReplacementSuggestionSource& suggestions_;
};

class ReplacementsPageState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(zv::ReplacementsPageModel* model READ model WRITE setModel NOTIFY modelChanged)
    Q_PROPERTY(QString draftFrom READ draftFrom WRITE setDraftFrom NOTIFY draftsChanged)
    Q_PROPERTY(QString draftTo READ draftTo WRITE setDraftTo NOTIFY draftsChanged)
    // "Hinzufügen" shows while both typed sides hold more than blanks.
    Q_PROPERTY(bool canAdd READ canAdd NOTIFY draftsChanged)
    // The rule shown as editor ("" for none).
    Q_PROPERTY(QString editingID READ editingID NOTIFY editingIDChanged)
    Q_PROPERTY(QString noticeText READ noticeText NOTIFY noticeChanged)
    Q_PROPERTY(bool noticeDanger READ noticeDanger NOTIFY noticeChanged)
    // [{from, to, message}] as loaded when the page appeared and after each answer.
    Q_PROPERTY(QVariantList suggestions READ suggestions NOTIFY suggestionsChanged)

public:
    explicit ReplacementsPageState(QObject* parent = nullptr) : QObject(parent) {}

    ReplacementsPageModel* model() const { return model_; }
    void setModel(ReplacementsPageModel* model);
    QString draftFrom() const { return draftFrom_; }
    void setDraftFrom(const QString& text);
    QString draftTo() const { return draftTo_; }
    void setDraftTo(const QString& text);
    bool canAdd() const;
    QString editingID() const;
    QString noticeText() const { return notice_ ? notice_->text : QString(); }
    bool noticeDanger() const { return notice_ && notice_->danger; }
    QVariantList suggestions() const;

    // The page came on screen: loads the suggestions and brings the rules up to date.
    Q_INVOKABLE void appeared();
    // Return in an add field, or "Hinzufügen".
    Q_INVOKABLE void submit();
    Q_INVOKABLE void startEditing(const QString& id);
    Q_INVOKABLE void cancelEditing();
    // The editor's two texts as typed; they are trimmed here.
    Q_INVOKABLE void commitEdit(const QString& id, const QString& original, const QString& replacement);
    Q_INVOKABLE void confirmDelete(const QString& id);
    Q_INVOKABLE void acceptSuggestion(const QString& from, const QString& to);
    Q_INVOKABLE void dismissSuggestion(const QString& from, const QString& to);

Q_SIGNALS:
    void modelChanged();
    void draftsChanged();
    void editingIDChanged();
    void noticeChanged();
    void suggestionsChanged();

private:
    // Applies a store outcome that did not store the rule; true when it was stored.
    bool applyOutcome(DictionaryStore::EntryOutcome outcome);
    void setNotice(std::optional<ReplacementNotice> notice);
    void setEditingID(std::optional<QUuid> id);
    void reloadSuggestions();

    QPointer<ReplacementsPageModel> model_;
    QString draftFrom_;
    QString draftTo_;
    std::optional<QUuid> editingID_;
    std::optional<ReplacementNotice> notice_;
    QList<ReplacementsPageModel::Suggestion> suggestions_;
};

} // namespace zv
