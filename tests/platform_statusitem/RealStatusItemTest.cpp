// The real program on a private display with a tray host: its status item is embedded in the
// tray, and the start after a killed run reports the unclean exit once.

#include "foundation/ApplicationPaths.h"
#include "platform/statusitem/qt/QtStatusItem.h"
#include "support/ChildProcess.h"
#include "support/TestEnvironment.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <csignal>

// Skips a test that needs the private tray display when it is missing, and fails it when CI=true.
#define ZV_REQUIRE_TRAY()                                                                                    \
    do {                                                                                                     \
        if (qgetenv("ZV_TEST_TRAY") != "1" || qgetenv("DISPLAY").isEmpty() ||                                \
            QStandardPaths::findExecutable(QStringLiteral("xwininfo")).isEmpty()) {                          \
            if (qgetenv("CI") == "true")                                                                     \
                FAIL() << "no tray display (tests/support/with-tray.sh) or no xwininfo although CI=true";    \
            GTEST_SKIP() << "needs the tray display of tests/support/with-tray.sh and xwininfo";             \
        }                                                                                                    \
    } while (0)

namespace zv::test {

namespace detail_RealStatusItemTest {

QString run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(10000))
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The window id of our icon inside trayer's panel, or an empty text while it is not embedded.
QString embeddedIcon() {
    const QStringList lines =
        run(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")})
            .split(QLatin1Char('\n'));
    bool inPanel = false;
    for (const QString& line : lines) {
        if (line.contains(QLatin1String("(\"panel\" \"trayer\")")))
            inPanel = true;
        else if (inPanel && line.contains(QLatin1String("\"ZelvanVoice\"")))
            return line.trimmed().section(QLatin1Char(' '), 0, 0);
    }
    return {};
}

// Rows of one event code in the telemetry buffer; -1 while the file cannot be read.
int eventRows(const QString& path, int code) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return -1;
    }
    sqlite3_busy_timeout(db, 2000);
    int rows = -1;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT count(*) FROM ev WHERE code = ?1", -1, &statement, nullptr) ==
        SQLITE_OK) {
        sqlite3_bind_int(statement, 1, code);
        if (sqlite3_step(statement) == SQLITE_ROW)
            rows = sqlite3_column_int(statement, 0);
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return rows;
}

// Today's count of a daily counter; 0 while it has none.
int counter(const QString& path, const char* name) {
    sqlite3* db = nullptr;
    int n = 0;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_busy_timeout(db, 2000);
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT coalesce(sum(n), 0) FROM cnt WHERE name = ?1", -1, &statement,
                               nullptr) == SQLITE_OK) {
            sqlite3_bind_text(statement, 1, name, -1, SQLITE_STATIC);
            if (sqlite3_step(statement) == SQLITE_ROW)
                n = sqlite3_column_int(statement, 0);
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return n;
}

// Whether the defaults file holds `key` (its keys are stored as UTF-16 text).
bool defaultsHold(const QString& key) {
    QFile file(ApplicationPaths(QStringLiteral("at.qelto.zelvan.zodi")).defaultsFile());
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    QByteArray little, big;
    for (QChar c : key) {
        little.append(char(c.unicode() & 0xff)).append(char(c.unicode() >> 8));
        big.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xff));
    }
    return bytes.contains(little) || bytes.contains(big);
}

class Program {
public:
    Program() {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        // Only the status item and the system facts are real; nothing else of the machine is touched.
        env.insert(QStringLiteral("ZV_PLATFORM"), QStringLiteral("unavailable"));
        env.insert(QStringLiteral("ZV_PLATFORM_STATUSITEM"), QStringLiteral("real"));
        env.insert(QStringLiteral("ZV_PLATFORM_ACTIVATION"), QStringLiteral("real"));
        env.insert(QStringLiteral("ZV_PLATFORM_SYSTEMINFO"), QStringLiteral("real"));
        // A service that is never there: telemetry stays in its buffer.
        env.insert(QStringLiteral("ZV_SERVICE_URL"), QStringLiteral("http://127.0.0.1:9"));
        process_.setProcessEnvironment(env);
        process_.setProcessChannelMode(QProcess::MergedChannels);
        endWithTest(process_);
        process_.start(binaryDir() + QStringLiteral("/src/app/ZelvanVoice"), {});
    }
    ~Program() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }
    bool started() { return process_.waitForStarted(10000); }
    void kill() {
        ::kill(pid_t(process_.processId()), SIGKILL);
        process_.waitForFinished(10000);
    }
    bool ended() const { return process_.state() == QProcess::NotRunning; }
    QByteArray output() { return process_.readAll(); }

private:
    QProcess process_;
};

} // namespace detail_RealStatusItemTest

TEST(RealStatusItem, IconIsEmbeddedAndAKilledRunIsReportedOnce) {
    ZV_REQUIRE_TRAY();
    using namespace detail_RealStatusItemTest;
    // The program reads the same folders as this test (the test main set them).
    const QString dq = ApplicationPaths(QStringLiteral("at.qelto.zelvan.zodi"))
                           .supportSubfolder(QStringLiteral("Diagnostics")) +
                       QStringLiteral("/dq.sqlite");
    constexpr int kUncleanExit = 700;

    {
        Program first;
        ASSERT_TRUE(first.started());
        ASSERT_TRUE(scheduler().pumpUntil([] { return !embeddedIcon().isEmpty(); }, std::chrono::seconds(30)))
            << first.output().constData();
        // The launch steps have run and the running flag has reached the disk.
        ASSERT_TRUE(
            scheduler().pumpUntil([&] { return counter(dq, "app_start") == 1; }, std::chrono::seconds(30)));
        ASSERT_TRUE(
            scheduler().pumpUntil([] { return defaultsHold(QStringLiteral("diagnostics.cleanShutdown")); },
                                  std::chrono::seconds(30)));
        EXPECT_EQ(eventRows(dq, kUncleanExit), 0) << "a first launch has nothing to report";
        first.kill();
    }
    {
        Program second;
        ASSERT_TRUE(second.started());
        ASSERT_TRUE(
            scheduler().pumpUntil([&] { return eventRows(dq, kUncleanExit) == 1; }, std::chrono::seconds(30)))
            << second.output().constData();
        ASSERT_TRUE(
            scheduler().pumpUntil([] { return !embeddedIcon().isEmpty(); }, std::chrono::seconds(30)));

        // Reported once, from the report the killed run left behind.
        ASSERT_TRUE(
            scheduler().pumpUntil([&] { return counter(dq, "app_start") == 2; }, std::chrono::seconds(30)));
        EXPECT_EQ(eventRows(dq, kUncleanExit), 1);
    }
}

// Titles from data keep their "&": the text a menu shows of the entry is the title itself, and no
// letter of it becomes a mnemonic.
TEST(RealStatusItem, AmpersandsInTitlesAreText) {
    for (const QString& title : {QStringLiteral("Recht & Kanzlei"), QStringLiteral("&Mikrofon"),
                                 QStringLiteral("A && B"), QStringLiteral("Ende &")}) {
        SCOPED_TRACE(title.toStdString());
        const QAction action(QtStatusItem::menuText(title));
        EXPECT_EQ(action.iconText(), title);
        EXPECT_TRUE(QKeySequence::mnemonic(action.text()).isEmpty());
    }
}

} // namespace zv::test
