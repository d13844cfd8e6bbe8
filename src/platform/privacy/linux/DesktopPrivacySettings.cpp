#include "platform/privacy/linux/DesktopPrivacySettings.h"

#include <QProcess>
#include <QStandardPaths>

namespace zv {

std::optional<DesktopPrivacySettings::Command>
DesktopPrivacySettings::commandFor(PrivacyPane pane, const std::function<QString(const QString&)>& find) {
    const bool accessibility = pane == PrivacyPane::accessibility;
    if (const QString gnome = find(QStringLiteral("gnome-control-center")); !gnome.isEmpty())
        return Command{gnome,
                       {accessibility ? QStringLiteral("universal-access") : QStringLiteral("privacy")}};
    if (const QString kde = find(QStringLiteral("systemsettings")); !kde.isEmpty())
        return Command{kde,
                       {accessibility ? QStringLiteral("kcm_access") : QStringLiteral("kcm_pulseaudio")}};
    return std::nullopt;
}

bool DesktopPrivacySettings::openPane(PrivacyPane pane) {
    const auto command =
        commandFor(pane, [](const QString& name) { return QStandardPaths::findExecutable(name); });
    return command && QProcess::startDetached(command->program, command->arguments);
}

} // namespace zv
