#include "diagnostics/DiagnosticsExport.h"
#include "diagnostics/ZVDiag.h"

#include "foundation/AppInfo.h"
#include "platform/mail/linux/XdgMail.h"
#include "platform/mail/sim/SimMail.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace zv {

TEST(DiagnosticsExportText, HeaderAndLenientlyDecodedLogs) {
    const QString dir = test::makeTempDir(QStringLiteral("export"));
    ZVDiag diag(ZVDiag::Config{dir, ZVDiag::kDefaultMaxFileBytes}, noTelemetryRoute());
    auto exported = [&] {
        QString text;
        diag.exportText([&](QString t) { text = std::move(t); });
        diag.waitForIo();
        return text;
    };
    const QString empty = exported();
    EXPECT_TRUE(empty.startsWith(QStringLiteral("=== ") + DiagnosticsExport::appDisplayName() +
                                 QStringLiteral(" – Diagnose ===\nApp:    0.0.0\nOS:     ")));
    EXPECT_TRUE(
        empty.contains(QStringLiteral("\nGerät:  ?\nBuild:  Release\nExport: 2026-01-01 01:00:00\n")));
    EXPECT_TRUE(empty.endsWith(QString(40, QLatin1Char('-')) + QLatin1Char('\n')));
    EXPECT_FALSE(empty.contains(QStringLiteral("Audio:")));

    QFile old(dir + QStringLiteral("/diag.1.log"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("[x] audio.start transport=bluetooth\n[y] bad \xff byte\n");
    old.close();
    diag.log(ZVDiag::Category::audio, QStringLiteral("start"),
             {{QStringLiteral("transport"), QStringLiteral("usb")},
              {QStringLiteral("rate"), QStringLiteral("48000")}});
    const QString text = exported();
    EXPECT_TRUE(text.contains(QStringLiteral("Build:  Release\nAudio:  usb\nExport: ")));
    EXPECT_TRUE(text.contains(QStringLiteral(
        "[y] bad \uFFFD byte\n[2026-01-01 01:00:00.000] audio.start rate=48000 transport=usb\n")));
}

TEST(DiagnosticsExportText, LastTransportTakesTheNewestQualifyingLine) {
    struct Case {
        const char* log;
        const char* transport; // nullptr: none
    };
    const Case cases[] = {
        {"a audio.start transport=builtin\nb audio.start transport=usb x=1\n", "usb"},
        {"a audio.start transport=builtin\nb audio.start rate=1\n", "builtin"},
        {"a audio.start transport=builtin\nb audio.start transport= x\n", nullptr},
        {"audio.start transport=usb\n", nullptr}, // no space before
        {"a audio.stop transport=usb\n", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        const auto t = DiagnosticsExport::lastTransport(QString::fromUtf8(c.log));
        if (c.transport)
            EXPECT_EQ(t, QString::fromLatin1(c.transport)) << c.log;
        else
            EXPECT_EQ(t, std::nullopt) << c.log;
    }
    EXPECT_EQ(DiagnosticsExport::mailSubject(QStringLiteral("ZelvanVoice"), QStringLiteral("1.2"),
                                             QStringLiteral("usb"), test::scheduler().wallNow()),
              QStringLiteral("ZelvanVoice Diagnose v1.2 · 2026-01-01 01:00 · usb"));
}

TEST(DiagnosticsExportFlow, MailsAPrivateFileOrFallsBackToTheSavePanel) {
    sim::SimMailComposer mail;
    sim::SimSavePanel panel;
    const QString folder = test::makeTempDir(QStringLiteral("private")) + QStringLiteral("/export");
    DiagnosticsExport exporter(DiagnosticsExport::Config{
        &mail, &panel, folder, QStringLiteral("support@example.org"), QStringLiteral("ZelvanVoice")});
    const QString text = QStringLiteral("header\n[t] audio.start transport=usb\n");
    exporter.send(text);
    test::scheduler().settle();
    ASSERT_EQ(mail.composed.size(), 1u);
    const MailDraft& draft = mail.composed[0];
    EXPECT_EQ(draft.recipient, QStringLiteral("support@example.org"));
    EXPECT_TRUE(draft.subject.endsWith(QStringLiteral(" · usb")));
    EXPECT_EQ(
        draft.body,
        QStringLiteral("Anbei die Diagnosedaten.\n\nBitte kurz beschreiben, was nicht funktioniert hat:\n"));
    ASSERT_EQ(draft.attachments.size(), 1);
    EXPECT_EQ(draft.attachments[0], folder + QStringLiteral("/ZelvanVoice-Diagnose-20260101-0100.txt"));
    QFile file(draft.attachments[0]);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), text.toUtf8());
    EXPECT_EQ(QFileInfo(folder).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::ExeOther),
              QFile::Permissions());
    EXPECT_EQ(file.permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    EXPECT_TRUE(panel.suggestedNames.empty());

    mail.acceptsAttachments = false;
    panel.answer = test::makeTempDir(QStringLiteral("chosen")) + QStringLiteral("/saved.txt");
    exporter.send(text);
    test::scheduler().settle();
    EXPECT_EQ(panel.suggestedNames, std::vector<QString>{QStringLiteral("ZelvanVoice-Diagnose.txt")});
    QFile saved(*panel.answer);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), text.toUtf8());

    // The real mail program gets the texts as separate arguments, never through a shell.
    EXPECT_EQ(XdgMailComposer::arguments(draft),
              (QStringList{QStringLiteral("--utf8"), QStringLiteral("--subject"), draft.subject,
                           QStringLiteral("--body"), draft.body, QStringLiteral("--attach"),
                           draft.attachments[0], QStringLiteral("support@example.org")}));
}

// The save dialog shows the files of the kind being saved: a recording's export lists recordings,
// not text files.
TEST(DiagnosticsExport, TheSaveDialogFiltersByTheProposedNamesExtension) {
    const struct {
        QString name, label, filter;
    } cases[] = {
        {QStringLiteral("ZelvanVoice-Diagnose.txt"), QStringLiteral("Text"), QStringLiteral("Text | *.txt")},
        {QStringLiteral("ZelvanVoice 2026-12-20 06.25.m4a"), QStringLiteral("M4A"),
         QStringLiteral("M4A | *.m4a")},
        {QStringLiteral("Aufnahme"), QStringLiteral("MPEG-4-Audio"), QString()},
    };
    for (const auto& c : cases) {
        QStringList expected{QStringLiteral("--file-selection"), QStringLiteral("--save"),
                             QStringLiteral("--confirm-overwrite"),
                             QStringLiteral("--filename=/home/user/") + c.name};
        if (!c.filter.isEmpty())
            expected << QStringLiteral("--file-filter=") + c.filter;
        EXPECT_EQ(ZenitySavePanel::arguments(c.name, c.label, QStringLiteral("/home/user")), expected)
            << c.name.toStdString();
    }
}

} // namespace zv
