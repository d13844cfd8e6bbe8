#include "diagnostics/DiagnosticsExport.h"

#include "diagnostics/TelemetryContext.h"
#include "foundation/AppInfo.h"
#include "foundation/ApplicationPaths.h"
#include "foundation/AtomicFile.h"
#include "foundation/MainQueue.h"
#include "foundation/Scheduler.h"
#include "platform/mail/MailComposer.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>

#ifndef ZV_DIAGNOSTICS_MAILBOX
#define ZV_DIAGNOSTICS_MAILBOX "diagnose@zelvanvoice.example"
#endif

namespace zv {

namespace detail_DiagnosticsExport {

QString localTime(WallTime t, const QString& format) {
    const qint64 ms = std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime).toString(format);
}

} // namespace detail_DiagnosticsExport

DiagnosticsExport::DiagnosticsExport(Config config) : config_(std::move(config)) {
    if (config_.recipient.isEmpty())
        config_.recipient = QStringLiteral(ZV_DIAGNOSTICS_MAILBOX);
    if (config_.displayName.isEmpty())
        config_.displayName = appDisplayName();
    if (config_.folder.isEmpty())
        config_.folder = ApplicationPaths(AppInfo::current().bundleIdentifier).runtimeDirectory() +
                         QStringLiteral("/diagnostics-export");
}

QString DiagnosticsExport::appDisplayName() {
    static const QString name = [] {
        const QString app = QCoreApplication::applicationName();
        return app.isEmpty() ? QStringLiteral("ZelvanVoice") : app;
    }();
    return name;
}

std::optional<QString> DiagnosticsExport::lastTransport(const QString& logText) {
    const QStringList lines = logText.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
        if (!it->contains(QLatin1String(" audio.start ")) || !it->contains(QLatin1String("transport=")))
            continue;
        const qsizetype start = it->indexOf(QLatin1String("transport=")) + 10;
        qsizetype end = it->indexOf(QLatin1Char(' '), start);
        if (end < 0)
            end = it->size();
        const QString value = it->mid(start, end - start);
        if (value.isEmpty())
            return std::nullopt;
        return value;
    }
    return std::nullopt;
}

QString DiagnosticsExport::reportHeader(const QString& displayName, const AppInfo& info,
                                        const std::optional<QString>& transport, WallTime now) {
    const TelemetryFixedValues fixed = TelemetryFixedValues::from(info);
    QString h;
    h += QStringLiteral("=== ") + displayName + QStringLiteral(" – Diagnose ===\n");
    h += QStringLiteral("App:    ") + fixed.appVersion + QLatin1Char('\n');
    h += QStringLiteral("OS:     ") + fixed.osVersion + QLatin1Char('\n');
    h += QStringLiteral("Gerät:  ") + fixed.hwModel + QLatin1Char('\n');
    h += QStringLiteral("Build:  Release\n");
    if (transport)
        h += QStringLiteral("Audio:  ") + *transport + QLatin1Char('\n');
    h += QStringLiteral("Export: ") +
         detail_DiagnosticsExport::localTime(now, QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QLatin1Char('\n');
    h += QString(40, QLatin1Char('-')) + QLatin1Char('\n');
    return h;
}

QString DiagnosticsExport::exportText(const QString& displayName, const AppInfo& info,
                                      const QByteArray& previous, const QByteArray& current, WallTime now) {
    // One bad byte must not hide a whole log from the support team: decode leniently.
    const QString joined = QString::fromUtf8(previous) + QString::fromUtf8(current);
    return reportHeader(displayName, info, lastTransport(joined), now) + joined;
}

QString DiagnosticsExport::mailSubject(const QString& displayName, const QString& version,
                                       const std::optional<QString>& transport, WallTime now) {
    QString subject = displayName + QStringLiteral(" Diagnose v") + version + QStringLiteral(" · ") +
                      detail_DiagnosticsExport::localTime(now, QStringLiteral("yyyy-MM-dd HH:mm"));
    if (transport)
        subject += QStringLiteral(" · ") + *transport;
    return subject;
}

std::optional<QString> DiagnosticsExport::writeTemporaryFile(const QString& text) const {
    // A private folder of this user, not a shared temporary one: others must not read or replace
    // the report.
    if (!makePrivateDirectory(config_.folder))
        return std::nullopt;
    const QFileInfo folder(config_.folder);
    if (folder.isSymLink() || !folder.isDir())
        return std::nullopt;
    const QString path =
        config_.folder + QStringLiteral("/ZelvanVoice-Diagnose-") +
        detail_DiagnosticsExport::localTime(Scheduler::current().wallNow(), QStringLiteral("yyyyMMdd-HHmm")) +
        QStringLiteral(".txt");
    if (!writeFileAtomically(path, text.toUtf8()))
        return std::nullopt;
    return path;
}

bool DiagnosticsExport::composeMail(const QString& file, const std::optional<QString>& transport) {
    if (!config_.mail || !config_.mail->isAvailable())
        return false;
    MailDraft draft;
    draft.recipient = config_.recipient;
    draft.subject =
        mailSubject(config_.displayName, TelemetryFixedValues::from(AppInfo::current()).appVersion, transport,
                    Scheduler::current().wallNow());
    draft.body = QCoreApplication::translate(
        "DiagnosticsExport",
        "Anbei die Diagnosedaten.\n\nBitte kurz beschreiben, was nicht funktioniert hat:\n");
    draft.attachments = QStringList{file};
    if (!config_.mail->canCompose(draft))
        return false;
    return config_.mail->compose(draft);
}

void DiagnosticsExport::showSavePanel(const QString& text) {
    if (!config_.savePanel)
        return;
    config_.savePanel->ask(QLatin1String(kSuggestedName), QStringLiteral("Text"),
                           [text](std::optional<QString> path) {
                               if (path)
                                   (void)writeFileAtomically(*path, text.toUtf8());
                           });
}

void DiagnosticsExport::send(const QString& text) {
    MainQueue::instance().post([this, text] {
        const auto file = writeTemporaryFile(text);
        if (!file)
            return showSavePanel(text);
        if (!composeMail(*file, lastTransport(text)))
            showSavePanel(text);
    });
}

} // namespace zv
