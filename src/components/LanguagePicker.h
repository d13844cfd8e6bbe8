#pragma once
// The language selector (main language and additional languages) and the searchable language
// list both of its rows open. Languages are shown by their display names in the interface
// language and listed in display-name order.

#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace zv {

class SettingsStore;

namespace languagePicker {
// The part of `pool` (codes) whose display name contains `query`, case-insensitively under the
// current locale; accents count and the code itself is not searched. An empty query keeps all.
QStringList filtered(const QStringList& pool, const QString& query);
// Every selectable language in display-name order, without the main and the additional ones.
QStringList addPool(const QString& mainLanguage, const QStringList& additionalLanguages);
// [{code, name}, …] for the views.
QVariantList rows(const QStringList& codes);
} // namespace languagePicker

// Makes `code` the main language: it leaves the additional languages (the list is written back
// even when it did not hold it) and the previous main language is dropped. Choosing the current
// main language writes nothing.
void chooseMainLanguage(SettingsStore& settings, const QString& code);

// The list of a picker popover: `pool` in the caller's order, narrowed by `query`.
class LanguagePickerModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QStringList pool READ pool WRITE setPool NOTIFY poolChanged)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    // [{code, name}, …] of the languages that match.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY rowsChanged)
    Q_PROPERTY(bool noMatches READ noMatches NOTIFY rowsChanged)

public:
    explicit LanguagePickerModel(QObject* parent = nullptr) : QObject(parent) {}

    QStringList pool() const { return pool_; }
    void setPool(const QStringList& pool);
    QString query() const { return query_; }
    void setQuery(const QString& query);
    QVariantList rows() const { return rows_; }
    bool noMatches() const { return rows_.isEmpty(); }

Q_SIGNALS:
    void poolChanged();
    void queryChanged();
    void rowsChanged();

private:
    void refilter();

    QStringList pool_;
    QString query_;
    QVariantList rows_;
};

// The selector over the two language settings; it redraws from the store after every change.
class LanguageSelectorModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the application object makes the language selector")
    Q_PROPERTY(QString mainLanguage READ mainLanguage NOTIFY languagesChanged)
    Q_PROPERTY(QString mainName READ mainName NOTIFY languagesChanged)
    // [{code, name}, …] in the stored order.
    Q_PROPERTY(QVariantList additional READ additional NOTIFY languagesChanged)
    // All selectable languages in display-name order.
    Q_PROPERTY(QStringList allLanguages READ allLanguages NOTIFY languagesChanged)
    Q_PROPERTY(QStringList addPool READ addPool NOTIFY languagesChanged)
    Q_PROPERTY(bool canAdd READ canAdd NOTIFY languagesChanged)

public:
    explicit LanguageSelectorModel(SettingsStore& settings);

    QString mainLanguage() const;
    QString mainName() const;
    QVariantList additional() const;
    QStringList allLanguages() const;
    QStringList addPool() const;
    bool canAdd() const { return !addPool().isEmpty(); }

    Q_INVOKABLE void chooseMainLanguage(const QString& code);
    Q_INVOKABLE void removeAdditional(const QString& code);
    Q_INVOKABLE void addAdditional(const QString& code);

Q_SIGNALS:
    void languagesChanged();

private:
    SettingsStore& settings_;
};

} // namespace zv
