#include "views/onboarding/OwnerFeaturesModel.h"

#include "stores/SettingsStore.h"

#include <QCoreApplication>
#include <QLocale>

namespace zv {

namespace detail_OwnerFeaturesModel {

QString tr(const char* text) {
    return QCoreApplication::translate("Onboarding", text);
}

} // namespace detail_OwnerFeaturesModel

const std::vector<OnboardingFeature>& onboardingFeatures() {
    using detail_OwnerFeaturesModel::tr;
    // Made once in each interface language (it is settled before anything asks).
    const auto make = [] {
        return std::vector<OnboardingFeature>{
            {QStringLiteral("zv-shield"),
             QCoreApplication::translate("Onboarding", "Dein Wort bleibt deins"),
             {},
             QCoreApplication::translate("Onboarding",
                                         "Audio und Verlauf bleiben lokal, kein Training mit deinen Daten."),
             {QCoreApplication::translate("Onboarding", "Serverstandort Wien"),
              QCoreApplication::translate("Onboarding", "EU-Verarbeitung"),
              QCoreApplication::translate("Onboarding", "Zero-Retention")}},
            {QStringLiteral("zv-globe"),
             QCoreApplication::translate("Onboarding", "Über 60 Sprachen, ein Diktat"),
             {},
             QCoreApplication::translate(
                 "Onboarding",
                 "Erkennt die Sprache beim Sprechen und wechselt automatisch mit – auch mitten im Satz."),
             {}},
            {QStringLiteral("zv-book"),
             QCoreApplication::translate("Onboarding", "Dein persönliches Wörterbuch"),
             {},
             QCoreApplication::translate(
                 "Onboarding",
                 "Eigennamen, Fachbegriffe, Kürzel einmal hinterlegen – ab dann zuverlässig erkannt und als "
                 "Textbaustein eingefügt."),
             {}},
            {QStringLiteral("zv-voice"),
             QCoreApplication::translate("Onboarding", "Bearbeiten per Stimme"),
             QStringLiteral("beta"),
             QCoreApplication::translate("Onboarding", "Jede Textstelle gezielt ansteuern, korrigieren und "
                                                       "umformulieren – komplett per Stimme, ohne "
                                                       "Maus "
                                                       "und Tastatur."),
             {}},
            {QStringLiteral("zv-translate"),
             QCoreApplication::translate("Onboarding", "Live-Übersetzung"),
             {},
             QCoreApplication::translate(
                 "Onboarding", "Sprich in einer Sprache, schreib in einer anderen – direkt beim Diktieren."),
             {}},
            {QStringLiteral("zv-stethoscope"),
             QCoreApplication::translate("Onboarding", "Medizin & Recht"),
             {},
             QCoreApplication::translate(
                 "Onboarding",
                 "Fachsprache, EU-konforme Aufbereitung und Steuerung gängiger Diktiermikrofone."),
             {}},
            {QStringLiteral("zv-window"),
             QCoreApplication::translate("Onboarding", "Native Linux-App"),
             {},
             QCoreApplication::translate(
                 "Onboarding",
                 "Keine Web-Hülle – lebt in der Leiste deines Desktops, immer eine Taste entfernt."),
             {}},
        };
    };
    if (QLocale().language() == QLocale::English) {
        static const std::vector<OnboardingFeature> english = make();
        return english;
    }
    static const std::vector<OnboardingFeature> german = make();
    return german;
}

OwnerFeaturesModel::OwnerFeaturesModel(SettingsStore& settings, QObject* parent)
    : QObject(parent), settings_(settings) {
    connect(&settings_, &SettingsStore::primaryShortcutChanged, this, &OwnerFeaturesModel::shortcutChanged);
}

QVariantMap OwnerFeaturesModel::shortcut() const {
    const DictationShortcut s = settings_.primaryShortcut();
    QVariantMap map{{QStringLiteral("modifiers"), QVariant::fromValue(qulonglong(s.modifiers))},
                    {QStringLiteral("isFnKey"), s.isFnKey},
                    {QStringLiteral("display"), s.display}};
    if (s.keyCode)
        map.insert(QStringLiteral("keyCode"), int(*s.keyCode));
    return map;
}

QVariantList OwnerFeaturesModel::features() const {
    QVariantList list;
    for (const OnboardingFeature& f : onboardingFeatures()) {
        const QString badgeText =
            f.badge == QLatin1String("beta")   ? QCoreApplication::translate("Onboarding", "Beta")
            : f.badge == QLatin1String("soon") ? QCoreApplication::translate("Onboarding", "Bald")
                                               : QString();
        list.push_back(QVariantMap{{QStringLiteral("icon"), f.icon},
                                   {QStringLiteral("title"), f.title},
                                   {QStringLiteral("badge"), f.badge},
                                   {QStringLiteral("badgeText"), badgeText},
                                   {QStringLiteral("body"), f.body},
                                   {QStringLiteral("chips"), f.chips}});
    }
    return list;
}

} // namespace zv
