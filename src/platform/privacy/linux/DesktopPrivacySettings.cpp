#include "platform/privacy/linux/DesktopPrivacySettings.h"

#include <QProcess>
#include <QStandardPaths>

namespace zv {

std::optional<DesktopPrivacySettings::Command>
DesktopPrivacySettings::commandFor(PrivacyPane pane, const QHash<QString, QString>& installed) {
    const bool accessibility = pane == PrivacyPane::accessibility;
    if (const QString gnome = installed.value(QStringLiteral("gnome-control-center")); !gnome.isEmpty())
        return Command{gnome,
                       {accessibility ? QStringLiteral("universal-access") : QStringLiteral("privacy")}};
    if (const QString kde = installed.value(QStringLiteral("systemsettings")); !kde.isEmpty())
        return Command{kde,
                       {accessibility ? QStringLiteral("kcm_access") : QStringLiteral("kcm_pulseaudio")}};
    return std::nullopt;
}

bool DesktopPrivacySettings::openPane(PrivacyPane pane) {
    QHash<QString, QString> installed;
    for (const QString& program : {QStringLiteral("gnome-control-center"), QStringLiteral("systemsettings")})
        installed.insert(program, QStandardPaths::findExecutable(program));
    const auto command = commandFor(pane, installed);
    return command && QProcess::startDetached(command->program, command->arguments);
}

} // namespace zv
