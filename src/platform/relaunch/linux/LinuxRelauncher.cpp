#include "platform/relaunch/linux/LinuxRelauncher.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>

namespace zv {

const QString& LinuxRelauncher::helperScript() {
    static const QString script =
        QStringLiteral(R"(while /bin/kill -0 "$1" 2>/dev/null; do /bin/sleep 0.1; done; exec "$2")");
    return script;
}

LinuxRelauncher::LinuxRelauncher()
    : LinuxRelauncher(QCoreApplication::applicationPid(), QCoreApplication::applicationFilePath()) {}

LinuxRelauncher::LinuxRelauncher(qint64 pid, QString executablePath, QString shell)
    : pid_(pid), executablePath_(std::move(executablePath)), shell_(std::move(shell)) {}

QStringList LinuxRelauncher::helperArguments() const {
    return {QStringLiteral("-c"), helperScript(), QStringLiteral("relaunch"), QString::number(pid_),
            executablePath_};
}

bool LinuxRelauncher::startRelaunchHelper() {
    if (executablePath_.isEmpty() || !QFileInfo::exists(executablePath_))
        return false;
    return QProcess::startDetached(shell_, helperArguments());
}

} // namespace zv
