#include "views/onboarding/OwnerFeaturesModel.h"

#include "stores/SettingsStore.h"

#include <QCoreApplication>

namespace zv {

namespace detail_OwnerFeaturesModel {

QString tr(const char* text) {
    return QCoreApplication::translate("Onboarding", text);
}

} // namespace detail_OwnerFeaturesModel

const std::vector<OnboardingFeature>& onboardingFeatures() {
    using detail_OwnerFeaturesModel::tr;
    static const std::vector<OnboardingFeature> features{
        {QStringLiteral("zv-shield"),
         tr("Dein Wort bleibt deins"),
         {},
         tr("Audio und Verlauf bleiben lokal, kein Training mit deinen Daten."),
         {tr("Serverstandort Wien"), tr("EU-Verarbeitung"), tr("Zero-Retention")}},
        {QStringLiteral("zv-globe"),
         tr("Über 60 Sprachen, ein Diktat"),
         {},
         tr("Erkennt die Sprache beim Sprechen und wechselt automatisch mit – auch mitten im Satz."),
         {}},
        {QStringLiteral("zv-book"),
         tr("Dein persönliches Wörterbuch"),
         {},
         tr("Eigennamen, Fachbegriffe, Kürzel einmal hinterlegen – ab dann zuverlässig erkannt und als "
            "Textbaustein eingefügt."),
         {}},
        {QStringLiteral("zv-voice"),
         tr("Bearbeiten per Stimme"),
         QStringLiteral("beta"),
         tr("Jede Textstelle gezielt ansteuern, korrigieren und umformulieren – komplett per Stimme, ohne "
            "Maus "
            "und Tastatur."),
         {}},
        {QStringLiteral("zv-translate"),
         tr("Live-Übersetzung"),
         {},
         tr("Sprich in einer Sprache, schreib in einer anderen – direkt beim Diktieren."),
         {}},
        {QStringLiteral("zv-stethoscope"),
         tr("Medizin & Recht"),
         {},
         tr("Fachsprache, EU-konforme Aufbereitung und Steuerung gängiger Diktiermikrofone."),
         {}},
        {QStringLiteral("zv-window"),
         tr("Native Linux-App"),
         {},
         tr("Keine Web-Hülle – lebt in der Leiste deines Desktops, immer eine Taste entfernt."),
         {}},
    };
    return features;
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
        const QString badgeText = f.badge == QLatin1String("beta")   ? detail_OwnerFeaturesModel::tr("Beta")
                                  : f.badge == QLatin1String("soon") ? detail_OwnerFeaturesModel::tr("Bald")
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
