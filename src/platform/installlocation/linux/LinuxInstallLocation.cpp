#include "platform/installlocation/linux/LinuxInstallLocation.h"

#include "platform/relaunch/linux/LinuxRelauncher.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace zv {

LinuxInstallLocation::LinuxInstallLocation(QStringList applicationsFolders)
    : folders_(std::move(applicationsFolders)) {}

QString LinuxInstallLocation::bundlePath() const {
    return QFileInfo(QCoreApplication::applicationFilePath()).absolutePath();
}

QString LinuxInstallLocation::executableName() const {
    return QFileInfo(QCoreApplication::applicationFilePath()).fileName();
}

void LinuxInstallLocation::askToMove(const MoveQuestion& question, MoveAnswer done) {
    const QString zenity = QStandardPaths::findExecutable(QStringLiteral("zenity"));
    if (zenity.isEmpty())
        return done(std::nullopt);
    auto* process = new QProcess();
    auto finished = std::make_shared<bool>(false);
    QObject::connect(process, &QProcess::finished, process,
                     [process, done, finished](int code, QProcess::ExitStatus status) {
                         process->deleteLater();
                         *finished = true;
                         // 0: the move button; 1: the quit button; anything else: the dialog failed.
                         if (status == QProcess::NormalExit && (code == 0 || code == 1))
                             return done(code == 0);
                         done(std::nullopt);
                     });
    QObject::connect(process, &QProcess::errorOccurred, process,
                     [process, done, finished](QProcess::ProcessError error) {
                         if (error != QProcess::FailedToStart || *finished)
                             return;
                         *finished = true;
                         process->deleteLater();
                         done(std::nullopt);
                     });
    process->start(zenity, {QStringLiteral("--question"), QStringLiteral("--no-markup"),
                            QStringLiteral("--title=") + question.message,
                            QStringLiteral("--text=") + question.message + QStringLiteral("\n\n") +
                                question.informativeText,
                            QStringLiteral("--ok-label=") + question.moveButton,
                            QStringLiteral("--cancel-label=") + question.quitButton});
}

bool LinuxInstallLocation::relaunch(const QString& executable) {
    LinuxRelauncher relauncher(QCoreApplication::applicationPid(), executable);
    return relauncher.startRelaunchHelper();
}

} // namespace zv
