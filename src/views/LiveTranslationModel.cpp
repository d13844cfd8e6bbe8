#include "views/LiveTranslationModel.h"

#include "models/Language.h"
#include "stores/SettingsStore.h"

#include <QCoreApplication>
#include <QVariantMap>

namespace zv {

namespace detail_LiveTranslationModel {

QString tr(const char* text) {
    return QCoreApplication::translate("LiveUebersetzungView", text);
}

QString name(const QString& code) {
    return Language::displayName(Language::canonicalCode(code));
}

// The catalogue sorted by name, without `excluded` (exact codes).
QStringList pool(const QStringList& excluded) {
    QStringList codes;
    for (const Language& language : Language::sortedByDisplayName()) {
        if (!excluded.contains(language.code))
            codes.push_back(language.code);
    }
    return codes;
}

} // namespace detail_LiveTranslationModel

QStringList translationTargetCandidates(const QString& target, const QStringList& additional,
                                        const QStringList& recent) {
    QStringList result;
    QStringList seen;
    for (const QStringList& list : {QStringList{target}, additional, recent}) {
        for (const QString& code : list) {
            const QString key = code.toLower();
            if (code.isEmpty() || seen.contains(key))
                continue;
            seen.push_back(key);
            result.push_back(code);
        }
    }
    return result;
}

QStringList translationRecentChips(const QString& target, const QStringList& additional,
                                   const QStringList& recent) {
    QStringList chips;
    for (const QString& code : translationTargetCandidates(target, additional, recent)) {
        if (code != target && !additional.contains(code) && recent.contains(code))
            chips.push_back(code);
    }
    return chips;
}

LiveTranslationModel::LiveTranslationModel(SettingsStore& settings) : settings_(settings) {
    for (const auto signal :
         {&SettingsStore::translationEnabledChanged, &SettingsStore::translationSourceLanguageChanged,
          &SettingsStore::mainLanguageChanged, &SettingsStore::translationTargetLanguageChanged,
          &SettingsStore::additionalLanguagesChanged, &SettingsStore::translationRecentTargetsChanged})
        connect(&settings_, signal, this, &LiveTranslationModel::changed);
}

QStringList LiveTranslationModel::candidates() const {
    return translationTargetCandidates(settings_.translationTargetLanguage(), settings_.additionalLanguages(),
                                       settings_.translationRecentTargets());
}

QString LiveTranslationModel::sourceLabel() const {
    return detail_LiveTranslationModel::name(settings_.effectiveTranslationSourceLanguage());
}

QString LiveTranslationModel::sourceSubtitle() const {
    return settings_.translationSourceLanguage().isEmpty()
               ? QCoreApplication::translate("LiveUebersetzungView", "folgt deiner Hauptsprache")
               : QString();
}

QString LiveTranslationModel::followMainLabel() const {
    if (settings_.translationSourceLanguage().isEmpty())
        return {};
    return QCoreApplication::translate("LiveUebersetzungView", "Hauptsprache folgen") + QStringLiteral(" (") +
           detail_LiveTranslationModel::name(settings_.mainLanguage()) + QLatin1Char(')');
}

QStringList LiveTranslationModel::sourcePool() const {
    return detail_LiveTranslationModel::pool({settings_.effectiveTranslationSourceLanguage()});
}

QString LiveTranslationModel::target() const {
    return settings_.translationTargetLanguage();
}

QVariantList LiveTranslationModel::targetRows() const {
    QVariantList rows;
    for (const QString& code : candidates()) {
        rows.push_back(QVariantMap{{QStringLiteral("option"), code},
                                   {QStringLiteral("label"), detail_LiveTranslationModel::name(code)}});
    }
    return rows;
}

QVariantList LiveTranslationModel::chips() const {
    QVariantList list;
    for (const QString& code :
         translationRecentChips(settings_.translationTargetLanguage(), settings_.additionalLanguages(),
                                settings_.translationRecentTargets())) {
        list.push_back(QVariantMap{{QStringLiteral("code"), code},
                                   {QStringLiteral("label"), detail_LiveTranslationModel::name(code)}});
    }
    return list;
}

QStringList LiveTranslationModel::addPool() const {
    return detail_LiveTranslationModel::pool(candidates());
}

bool LiveTranslationModel::enabled() const {
    return settings_.translationEnabled();
}

void LiveTranslationModel::setEnabled(bool on) {
    settings_.setTranslationEnabled(on);
}

void LiveTranslationModel::chooseSource(const QString& code) {
    settings_.setTranslationSourceLanguage(code);
}

void LiveTranslationModel::followMainLanguage() {
    settings_.setTranslationSourceLanguage(QString());
}

void LiveTranslationModel::chooseTarget(const QString& code) {
    settings_.setTranslationTargetLanguage(code);
}

void LiveTranslationModel::removeRecent(const QString& code) {
    QStringList recent = settings_.translationRecentTargets();
    recent.removeAll(code);
    settings_.setTranslationRecentTargets(recent);
}

} // namespace zv
