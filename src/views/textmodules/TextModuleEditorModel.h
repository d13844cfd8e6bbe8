#pragma once
// The text-module editor: one module (or a new one) edited as a draft apart from the store, with
// its names and call aliases, its body in the source editor, the fields the body defines, the
// choice form, and the footer's save, duplicate and delete. The store changes only through those
// three actions; a version changed on another device is replaced only after an explicit
// "Überschreiben". The library opens the editor (`openModule`, `openNew`) and the main window shows
// it over the library while `isOpen`; leaving, saving, duplicating and deleting close it.

#include "base/Clock.h"
#include "foundation/Cancellable.h"
#include "paste/TextModule.h"
#include "stores/TextModuleRules.h"
#include "views/textmodules/ChoiceFieldFormModel.h"
#include "views/textmodules/TextModuleSourceController.h"
#include "views/textmodules/TextModuleSourceScan.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <expected>
#include <memory>
#include <optional>

namespace zv {

class ConfirmCenter;
class Pasteboard;
class SettingsStore;
class TextModuleStore;

// What the editor edits: a stored module by its id, or a new one.
struct TextModuleEditorTarget {
    std::optional<QUuid> id; // none: a new module
    bool isNew() const { return !id.has_value(); }
    bool operator==(const TextModuleEditorTarget&) const = default;
};

class TextModuleEditorModel : public QObject, private TextModuleFieldOpener {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the application object makes the text-module editor")
    Q_PROPERTY(bool isOpen READ isOpen NOTIFY openChanged)
    Q_PROPERTY(bool isNew READ isNew NOTIFY openChanged)
    Q_PROPERTY(QString screenTitle READ screenTitle NOTIFY openChanged)
    // The draft.
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY draftChanged)
    Q_PROPERTY(QStringList aliases READ aliases NOTIFY draftChanged)
    Q_PROPERTY(QString body READ body WRITE setBody NOTIFY draftChanged)
    Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY draftChanged)
    // No character at all in the body (the example shows).
    Q_PROPERTY(bool bodyEmpty READ bodyEmpty NOTIFY draftChanged)
    // Derived from the draft, the store and the main language.
    Q_PROPERTY(bool hasChanges READ hasChanges NOTIFY draftChanged)
    Q_PROPERTY(bool canSave READ canSave NOTIFY draftChanged)
    Q_PROPERTY(QString nameIssue READ nameIssueText NOTIFY draftChanged)
    Q_PROPERTY(QString callPhrase READ callPhraseText NOTIFY draftChanged)
    Q_PROPERTY(bool canAddAlias READ canAddAlias NOTIFY draftChanged)
    // [{number, name, kind}] in body order; `fieldsMessage` when the body does not parse.
    Q_PROPERTY(QVariantList fieldRows READ fieldRows NOTIFY draftChanged)
    Q_PROPERTY(QString fieldsMessage READ fieldsMessage NOTIFY draftChanged)
    // The alias input.
    Q_PROPERTY(QString aliasDraft READ aliasDraft WRITE setAliasDraft NOTIFY aliasInputChanged)
    Q_PROPERTY(bool addingAlias READ addingAlias WRITE setAddingAlias NOTIFY aliasInputChanged)
    // Messages.
    Q_PROPERTY(QString shownSourceIssue READ shownSourceIssueText NOTIFY shownSourceIssueChanged)
    Q_PROPERTY(QString saveError READ saveErrorText NOTIFY saveErrorChanged)
    Q_PROPERTY(bool overwriteConfirmed READ overwriteConfirmed NOTIFY saveErrorChanged)
    Q_PROPERTY(QString saveLabel READ saveLabel NOTIFY saveErrorChanged)
    // The choice form.
    Q_PROPERTY(bool choiceOpen READ choiceOpen NOTIFY choiceChanged)
    Q_PROPERTY(zv::ChoiceFieldFormModel* choiceForm READ choiceForm NOTIFY choiceChanged)
    Q_PROPERTY(int choiceToken READ choiceToken NOTIFY choiceChanged)
    Q_PROPERTY(zv::TextModuleSourceController* source READ source CONSTANT)
    // A confirmation is shown over the window (its own Escape cancels it).
    Q_PROPERTY(bool confirmPending READ confirmPending NOTIFY confirmPendingChanged)

public:
    static constexpr Duration kIssueDelay = std::chrono::milliseconds(700);
    // The body editor's height: 260 where the page has room, less down to 140 in a short window,
    // so the page fits it with its footer.
    static constexpr double kBodyHeight = 260;
    static constexpr double kShortestBodyHeight = 140;
    // The body editor's height where `room` is left for it between what is above and below it.
    Q_INVOKABLE static double bodyHeight(double room);

    struct Draft {
        QString title;
        QStringList aliases;
        QString body;
        bool enabled = true;
        bool operator==(const Draft&) const = default;
    };
    struct ChoiceEdit {
        SourceRange range;
        QStringList options;
        std::optional<int> preset;
    };

    TextModuleEditorModel(TextModuleStore& store, ConfirmCenter& confirm, SettingsStore& settings,
                          std::shared_ptr<Pasteboard> pasteboard, QObject* parent = nullptr);
    ~TextModuleEditorModel() override;

    // Opening: a fresh editor for the target; loads the draft once from the store.
    Q_INVOKABLE void openModule(const QString& id);
    Q_INVOKABLE void openNew();
    void open(TextModuleEditorTarget target);

    bool isOpen() const { return open_; }
    const TextModuleEditorTarget& target() const { return target_; }
    bool isNew() const { return target_.isNew(); }
    QString screenTitle() const;
    const Draft& draft() const { return draft_; }
    const Draft& original() const { return original_; }
    const std::optional<TextModule>& opened() const { return opened_; }
    bool loaded() const { return loaded_; }

    QString title() const { return draft_.title; }
    void setTitle(const QString& title);
    QStringList aliases() const { return draft_.aliases; }
    void setAliases(const QStringList& aliases);
    QString body() const { return draft_.body; }
    void setBody(const QString& body);
    bool enabled() const { return draft_.enabled; }
    bool bodyEmpty() const { return draft_.body.isEmpty(); }
    void setEnabled(bool enabled);

    bool hasChanges() const { return draft_ != original_; }
    std::optional<TextModule> moduleForTarget() const;
    QString trimmedTitle() const;
    QStringList trimmedAliases() const;
    std::optional<QString> nameIssue() const;
    QString nameIssueText() const { return nameIssue().value_or(QString()); }
    std::optional<QString> callPhrase() const;
    QString callPhraseText() const { return callPhrase().value_or(QString()); }
    const std::optional<QString>& bodyIssue() const { return bodyIssue_; }
    bool canSave() const;
    bool canAddAlias() const { return draft_.aliases.size() < 5; }
    QVariantList fieldRows() const;
    QString fieldsMessage() const;

    QString aliasDraft() const { return aliasDraft_; }
    void setAliasDraft(const QString& text);
    bool addingAlias() const { return addingAlias_; }
    void setAddingAlias(bool adding);

    const std::optional<QString>& shownSourceIssue() const { return shownSourceIssue_; }
    QString shownSourceIssueText() const { return shownSourceIssue_.value_or(QString()); }
    const std::optional<QString>& saveError() const { return saveError_; }
    QString saveErrorText() const { return saveError_.value_or(QString()); }
    bool overwriteConfirmed() const { return overwriteConfirmed_; }
    QString saveLabel() const;

    bool choiceOpen() const { return choiceOpen_; }
    ChoiceFieldFormModel* choiceForm() const { return choiceForm_; }
    int choiceToken() const { return choiceToken_; }
    const std::optional<ChoiceEdit>& choiceEdit() const { return choiceEdit_; }
    TextModuleSourceController* source() const { return source_; }
    bool confirmPending() const;

    // The back button, Escape and "Abbrechen": closes, after a confirmation when there are changes.
    Q_INVOKABLE void leaveEditor();
    // "Speichern" / "Überschreiben" (Command-S).
    Q_INVOKABLE void save();
    Q_INVOKABLE void duplicate();
    // "Löschen": asks first.
    Q_INVOKABLE void requestDelete();
    Q_INVOKABLE void commitAlias();
    Q_INVOKABLE void cancelAlias();
    Q_INVOKABLE void removeAlias(const QString& alias);
    Q_INVOKABLE void copyCallPhrase();
    // "Sprungfeld einfügen" (Command-1) and "Auswahl einfügen" (Command-2).
    Q_INVOKABLE void insertJumpField();
    Q_INVOKABLE void openNewChoice();
    // The popover was dismissed by a click elsewhere: the form goes, the edited choice stays noted.
    Q_INVOKABLE void choiceDismissed();
    // A double-click on a field of the body.
    bool handleFieldDoubleClick(SourceRange range, const TextModuleField& field);
    // The body editor's double-click on a closed field, while the editor is open and loaded.
    bool openField(SourceRange range, const TextModuleField& field) override;
    // Closes the editor and drops the draft.
    Q_INVOKABLE void close();

Q_SIGNALS:
    void openChanged();
    void draftChanged();
    void aliasInputChanged();
    void shownSourceIssueChanged();
    void saveErrorChanged();
    void choiceChanged();
    void confirmPendingChanged();
    // The editor closed (left, saved, duplicated or deleted).
    void closed();

private:
    void reset();
    void loadDraftOnce();
    void draftEdited(bool bodyChanged);
    void checkBody();
    // The body's parse, blankness and message, once per change of the body.
    void analyseBody();
    void setShownSourceIssue(std::optional<QString> issue);
    void setSaveError(std::optional<QString> text);
    void openChoiceForm(std::optional<ChoiceEdit> edit);
    void choiceConfirmed(const QString& token);
    void choiceCancelled();
    void dropChoiceForm();
    TextModule editedFrom(const TextModule& base) const;

    TextModuleStore& store_;
    ConfirmCenter& confirm_;
    SettingsStore& settings_;
    std::shared_ptr<Pasteboard> pasteboard_;
    TextModuleSourceController* source_;

    bool open_ = false;
    TextModuleEditorTarget target_;
    Draft draft_;
    Draft original_;
    std::optional<TextModule> opened_;
    bool overwriteConfirmed_ = false;
    bool loaded_ = false;
    QString aliasDraft_;
    bool addingAlias_ = false;
    std::optional<QString> shownSourceIssue_;
    std::optional<QString> saveError_;
    bool choiceOpen_ = false;
    std::optional<ChoiceEdit> choiceEdit_;
    int choiceToken_ = 0;
    QPointer<ChoiceFieldFormModel> choiceForm_;
    std::optional<Cancellable> bodyCheck_;
    std::expected<TextModuleDocument, TextModuleRules::ParseFailure> bodyParse_{TextModuleDocument{}};
    bool bodyBlank_ = true;
    std::optional<QString> bodyIssue_;
    bool fromSource_ = false;
};

} // namespace zv
