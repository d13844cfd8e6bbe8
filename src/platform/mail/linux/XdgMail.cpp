#include "platform/mail/linux/XdgMail.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace zv {

bool XdgMailComposer::isAvailable() const {
    return !QStandardPaths::findExecutable(QStringLiteral("xdg-email")).isEmpty();
}

bool XdgMailComposer::canCompose(const MailDraft& draft) const {
    return isAvailable() && !draft.recipient.isEmpty();
}

QStringList XdgMailComposer::arguments(const MailDraft& draft) {
    QStringList args{QStringLiteral("--utf8"), QStringLiteral("--subject"), draft.subject,
                     QStringLiteral("--body"), draft.body};
    for (const QString& path : draft.attachments)
        args << QStringLiteral("--attach") << path;
    args << draft.recipient;
    return args;
}

bool XdgMailComposer::compose(const MailDraft& draft) {
    if (!canCompose(draft))
        return false;
    return QProcess::startDetached(QStandardPaths::findExecutable(QStringLiteral("xdg-email")),
                                   arguments(draft));
}

void ZenitySavePanel::ask(const QString& suggestedName, const QString& fileTypeLabel, PathDone done) {
    const QString zenity = QStandardPaths::findExecutable(QStringLiteral("zenity"));
    if (zenity.isEmpty()) {
        done(std::nullopt);
        return;
    }
    auto* process = new QProcess();
    QObject::connect(
        process, &QProcess::finished, process, [process, done](int code, QProcess::ExitStatus status) {
            const QString path = QString::fromUtf8(process->readAllStandardOutput()).trimmed();
            process->deleteLater();
            done(status == QProcess::NormalExit && code == 0 && !path.isEmpty() ? std::optional<QString>(path)
                                                                                : std::nullopt);
        });
    QObject::connect(process, &QProcess::errorOccurred, process,
                     [process, done](QProcess::ProcessError error) {
                         if (error != QProcess::FailedToStart)
                             return;
                         process->deleteLater();
                         done(std::nullopt);
                     });
    process->start(zenity, arguments(suggestedName, fileTypeLabel, QDir::homePath()));
}

QStringList ZenitySavePanel::arguments(const QString& suggestedName, const QString& fileTypeLabel,
                                       const QString& folder) {
    QStringList args{QStringLiteral("--file-selection"), QStringLiteral("--save"),
                     QStringLiteral("--confirm-overwrite"),
                     QStringLiteral("--filename=") + folder + QLatin1Char('/') + suggestedName};
    const QString extension = QFileInfo(suggestedName).suffix();
    if (!extension.isEmpty())
        args << QStringLiteral("--file-filter=") + fileTypeLabel + QStringLiteral(" | *.") + extension;
    return args;
}

} // namespace zv
