#include "views/settings/SettingsViewModels.h"

namespace zv {

std::optional<QVariantMap> SettingsViewModels::viewProperties(const QString& viewFile) const {
    const auto object = [](QObject* o) { return QVariant::fromValue(o); };
    const SettingsViewModels& views = *this;
    if (viewFile == QLatin1String("settings/SettingsLayer.qml"))
        return QVariantMap{{QStringLiteral("views"), object(const_cast<SettingsViewModels*>(this))}};
    if (viewFile == QLatin1String("settings/StartSichtbarkeitPage.qml"))
        return QVariantMap{{QStringLiteral("model"), object(views.startVisibility())},
                           {QStringLiteral("marks"), object(views.marks())}};
    if (viewFile == QLatin1String("settings/DatenschutzPage.qml"))
        return QVariantMap{{QStringLiteral("model"), object(views.privacy())},
                           {QStringLiteral("permissions"), object(views.permissions())},
                           {QStringLiteral("marks"), object(views.marks())}};
    if (viewFile == QLatin1String("settings/BerechtigungenSection.qml"))
        return QVariantMap{{QStringLiteral("model"), object(views.permissions())}};
    if (viewFile == QLatin1String("settings/AllgemeinPage.qml"))
        return QVariantMap{{QStringLiteral("model"), object(views.general())},
                           {QStringLiteral("shortcuts"), object(views.shortcuts())},
                           {QStringLiteral("languages"), object(views.languages())},
                           {QStringLiteral("marks"), object(views.marks())}};
    if (viewFile == QLatin1String("settings/AudioEingangPage.qml"))
        return QVariantMap{{QStringLiteral("model"), object(views.audioInput())}};
    if (viewFile == QLatin1String("settings/TesterPage.qml"))
        return QVariantMap{{QStringLiteral("model"), object(views.tester())},
                           {QStringLiteral("shortcuts"), object(views.shortcuts())},
                           {QStringLiteral("marks"), object(views.marks())}};
    if (viewFile == QLatin1String("settings/TesterSwitchRow.qml") ||
        viewFile == QLatin1String("settings/FreisprechSondeKarte.qml"))
        return QVariantMap{{QStringLiteral("model"), object(views.tester())}};
    if (viewFile == QLatin1String("settings/AgentModusPage.qml"))
        return QVariantMap{{QStringLiteral("model"), object(views.agent())},
                           {QStringLiteral("shortcuts"), object(views.shortcuts())},
                           {QStringLiteral("marks"), object(views.marks())}};
    if (viewFile == QLatin1String("settings/AgentSwitchRow.qml"))
        return QVariantMap{{QStringLiteral("model"), object(views.agent())}};
    return std::nullopt;
}

} // namespace zv
