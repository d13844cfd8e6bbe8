#include "components/LanguagePicker.h"

#include "models/Language.h"
#include "stores/SettingsStore.h"

#include <QLocale>

namespace zv {

namespace languagePicker {

QStringList filtered(const QStringList& pool, const QString& query) {
    if (query.isEmpty())
        return pool;
    const QLocale locale;
    const QString needle = locale.toLower(query);
    QStringList matches;
    for (const QString& code : pool) {
        if (locale.toLower(Language::displayName(code)).contains(needle))
            matches << code;
    }
    return matches;
}

QStringList addPool(const QString& mainLanguage, const QStringList& additionalLanguages) {
    QStringList pool;
    for (const Language& language : Language::sortedByDisplayName()) {
        if (language.code != mainLanguage && !additionalLanguages.contains(language.code))
            pool << language.code;
    }
    return pool;
}

QVariantList rows(const QStringList& codes) {
    QVariantList list;
    list.reserve(codes.size());
    for (const QString& code : codes)
        list.append(QVariantMap{{QStringLiteral("code"), code},
                                {QStringLiteral("name"), Language::displayName(code)}});
    return list;
}

} // namespace languagePicker

void chooseMainLanguage(SettingsStore& settings, const QString& code) {
    if (code == settings.mainLanguage())
        return;
    QStringList additional = settings.additionalLanguages();
    additional.removeAll(code);
    settings.setAdditionalLanguages(additional);
    settings.setMainLanguage(code);
}

void LanguagePickerModel::setPool(const QStringList& pool) {
    if (pool_ == pool)
        return;
    pool_ = pool;
    Q_EMIT poolChanged();
    refilter();
}

void LanguagePickerModel::setQuery(const QString& query) {
    if (query_ == query)
        return;
    query_ = query;
    Q_EMIT queryChanged();
    refilter();
}

void LanguagePickerModel::refilter() {
    QVariantList rows = languagePicker::rows(languagePicker::filtered(pool_, query_));
    if (rows == rows_)
        return;
    rows_ = std::move(rows);
    Q_EMIT rowsChanged();
}

LanguageSelectorModel::LanguageSelectorModel(SettingsStore& settings) : settings_(settings) {
    connect(&settings_, &SettingsStore::mainLanguageChanged, this, &LanguageSelectorModel::languagesChanged);
    connect(&settings_, &SettingsStore::additionalLanguagesChanged, this,
            &LanguageSelectorModel::languagesChanged);
}

QString LanguageSelectorModel::mainLanguage() const {
    return settings_.mainLanguage();
}

QString LanguageSelectorModel::mainName() const {
    return Language::displayName(settings_.mainLanguage());
}

QVariantList LanguageSelectorModel::additional() const {
    return languagePicker::rows(settings_.additionalLanguages());
}

QStringList LanguageSelectorModel::allLanguages() const {
    QStringList codes;
    for (const Language& language : Language::sortedByDisplayName())
        codes << language.code;
    return codes;
}

QStringList LanguageSelectorModel::addPool() const {
    return languagePicker::addPool(settings_.mainLanguage(), settings_.additionalLanguages());
}

void LanguageSelectorModel::chooseMainLanguage(const QString& code) {
    zv::chooseMainLanguage(settings_, code);
}

void LanguageSelectorModel::removeAdditional(const QString& code) {
    QStringList list = settings_.additionalLanguages();
    list.removeAll(code);
    settings_.setAdditionalLanguages(list);
}

void LanguageSelectorModel::addAdditional(const QString& code) {
    QStringList list = settings_.additionalLanguages();
    list << code;
    settings_.setAdditionalLanguages(list);
}

} // namespace zv
