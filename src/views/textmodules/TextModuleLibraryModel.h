#pragma once
// The text-module library page: every module of the signed-in account in title order, searched
// by the names it is called by, with the conflicts the user still has to settle in place of their
// rows. TextModuleLibraryModel is the page's link to the store, the confirmation dialog, the
// settings and the clipboard (the application object owns it); TextModuleLibraryPageState is one
// shown page's own state (the search text, the last failure, the module open in the editor), made
// by the page and gone with it. The free functions are the rows' and the page's texts.

#include "stores/TextModuleStore.h"

#include <QColor>
#include <QList>
#include <QLocale>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUuid>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace zv {

class ConfirmCenter;
class Pasteboard;
class SettingsStore;

// One entry of the list: a module, with its unsettled conflict if it has one. A conflict whose
// module is no longer in the library is listed with the user's own version.
struct TextModuleLibraryItem {
    TextModule module;
    std::optional<TextModuleConflict> conflict;
    bool operator==(const TextModuleLibraryItem&) const = default;
};

// The modules in the store's order, then the conflicts without a module, sorted by title as file
// names are (case-insensitive, numbers by value, in `locale`'s order); equal titles keep their order.
std::vector<TextModuleLibraryItem>
textModuleLibraryItems(const QList<TextModule>& modules, const std::map<QUuid, TextModuleConflict>& conflicts,
                       const QLocale& locale = QLocale());
// The items whose title or call aliases contain the query's match key; all for an empty key.
std::vector<TextModuleLibraryItem> searchTextModules(const std::vector<TextModuleLibraryItem>& items,
                                                     const QString& query);
// "1 Textbaustein", "3 Textbausteine".
QString textModuleCountLabel(int count);
// How a module is called by voice in `language`; none for a language without a lead word.
std::optional<QString> textModuleLibraryHint(const QString& language, const QString& appDisplayName);
// "Ausgeschaltet", "", "1 Feld", "2 Felder".
QString textModuleFieldCountText(const TextModule& module);
// "auch „A“, „B“"; empty without aliases.
QString textModuleAliasLine(const QStringList& aliases);
// What "Text kopieren" on a module's row puts on the clipboard: the body as it reads once
// inserted, or the source itself when it does not parse.
QString textModuleCopyText(const TextModule& module);

// One piece of a row's one-line preview.
struct TextModulePreviewRun {
    enum class Kind { text, bracket, name };
    Kind kind = Kind::text;
    QString text;
    bool operator==(const TextModulePreviewRun&) const = default;
};
// The body on one line, about its first 240 characters; fields as "[name]".
QList<TextModulePreviewRun> textModulePreviewRuns(const QString& body);
// The runs as styled text, each run escaped on its own: text in the line's colour, brackets in
// `placeholder`, names in `primary`.
QString textModulePreviewStyled(const QList<TextModulePreviewRun>& runs, const QColor& placeholder,
                                const QColor& primary);

// What a conflict row says and offers for its reason.
struct TextModuleConflictTexts {
    enum class FirstAction { keepMine, deleteAnyway, copy };
    QString message;
    QString firstLabel;
    FirstAction first = FirstAction::keepMine;
    QString secondLabel;
    bool operator==(const TextModuleConflictTexts&) const = default;
};
TextModuleConflictTexts textModuleConflictTexts(TextModuleSyncRules::ConflictReason reason);

class TextModuleLibraryModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the application object makes the text-module library's model")
    Q_PROPERTY(bool isLoaded READ isLoaded NOTIFY isLoadedChanged)
    // The store's synchronisation failure; empty while synchronisation is fine.
    Q_PROPERTY(QString syncError READ syncError NOTIFY syncErrorChanged)
    // How a module is called by voice; empty for a main language without a lead word.
    Q_PROPERTY(QString hint READ hint NOTIFY hintChanged)
    // The editor's model, shown over the list while a module is open; none until it exists.
    Q_PROPERTY(QObject* editor READ editor CONSTANT)

public:
    TextModuleLibraryModel(TextModuleStore& store, ConfirmCenter& confirm, SettingsStore& settings,
                           std::shared_ptr<Pasteboard> pasteboard, QString appDisplayName,
                           QObject* editor = nullptr);

    TextModuleStore& store() { return store_; }
    bool isLoaded() const { return store_.isLoaded(); }
    QString syncError() const { return store_.syncError().value_or(QString()); }
    QString hint() const;
    QObject* editor() const { return editor_; }
    std::vector<TextModuleLibraryItem> items() const;

    // The list came on screen: fetches the library from the service.
    void refresh();
    // Puts `text` on the clipboard as plain text.
    void copy(const QString& text);
    // Asks before the module `id` is deleted; a confirmed delete reports its outcome to `done`.
    void requestDelete(const QUuid& id, std::function<void(std::optional<QString>)> done);
    // The settling of a conflict: none on success, else the failure text.
    std::optional<QString> keepMine(const QUuid& id);
    std::optional<QString> discard(const QUuid& id);
    std::optional<QString> deleteAnyway(const QUuid& id);
    std::optional<QString> deleteModule(const QUuid& id);

Q_SIGNALS:
    void itemsChanged();
    void isLoadedChanged();
    void syncErrorChanged();
    void hintChanged();

private:
    TextModuleStore& store_;
    ConfirmCenter& confirm_;
    SettingsStore& settings_;
    std::shared_ptr<Pasteboard> pasteboard_;
    QString appDisplayName_;
    QPointer<QObject> editor_;
};

class TextModuleLibraryPageState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(zv::TextModuleLibraryModel* model READ model WRITE setModel NOTIFY modelChanged)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    // The last failure of a delete or a conflict's settling; empty for none.
    Q_PROPERTY(QString notice READ notice NOTIFY noticeChanged)
    // "" while the list shows, "new" or "existing" while the editor shows.
    Q_PROPERTY(QString editing READ editing NOTIFY editingChanged)
    Q_PROPERTY(QString editingID READ editingID NOTIFY editingChanged)
    // Every entry, searched or not.
    Q_PROPERTY(int itemCount READ itemCount NOTIFY rowsChanged)
    Q_PROPERTY(QString countLabel READ countLabel NOTIFY rowsChanged)
    // The matching entries: [{id, title, aliasLine, fieldCount, enabled, preview (runs), conflict,
    // message, firstLabel, firstAction, secondLabel}].
    Q_PROPERTY(QVariantList rows READ rows NOTIFY rowsChanged)

public:
    explicit TextModuleLibraryPageState(QObject* parent = nullptr) : QObject(parent) {}

    TextModuleLibraryModel* model() const { return model_; }
    void setModel(TextModuleLibraryModel* model);
    QString query() const { return query_; }
    void setQuery(const QString& query);
    QString notice() const { return notice_.value_or(QString()); }
    QString editing() const;
    QString editingID() const;
    int itemCount() const;
    QString countLabel() const { return textModuleCountLabel(itemCount()); }
    QVariantList rows() const;

    // The list came on screen (first shown, or back from the editor).
    Q_INVOKABLE void appeared();
    Q_INVOKABLE void openNew();
    Q_INVOKABLE void open(const QString& id);
    // The editor's close callback.
    Q_INVOKABLE void closeEditor();
    // The rows' actions, by module id.
    Q_INVOKABLE void copy(const QString& id);
    Q_INVOKABLE void requestDelete(const QString& id);
    Q_INVOKABLE void keepMine(const QString& id);
    Q_INVOKABLE void discard(const QString& id);
    Q_INVOKABLE void deleteAnyway(const QString& id);
    // The preview runs of a row as styled text in the window's colours.
    Q_INVOKABLE QString styledPreview(const QVariantList& runs, const QColor& placeholder,
                                      const QColor& primary) const;

Q_SIGNALS:
    void modelChanged();
    void queryChanged();
    void noticeChanged();
    void editingChanged();
    void rowsChanged();

private:
    std::optional<TextModuleLibraryItem> item(const QString& id) const;
    void setNotice(std::optional<QString> notice);

    QPointer<TextModuleLibraryModel> model_;
    QString query_;
    std::optional<QString> notice_;
    // none: the list; a null id: a new module; else the module open in the editor.
    std::optional<QUuid> editing_;
};

} // namespace zv
