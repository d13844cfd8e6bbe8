// The built program, run as real processes of one user session: a later start of the same file
// gives way to the running copy; a copy whose program file was replaced on disk is replaced by the
// next start; a run that was killed is reported by the next launch, an orderly quit is not.

#include "foundation/AppInfo.h"
#include "foundation/ApplicationPaths.h"
#include "foundation/UserDefaults.h"
#include "persistence/SqliteDatabase.h"
#include "support/ChildProcess.h"
#include "support/ServiceFixture.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <csignal>

namespace zv::test {

namespace detail_InstanceProcessTest {

constexpr auto kStartLimit = std::chrono::seconds(60);

QString builtProgram() {
    return binaryDir() + QStringLiteral("/src/app/ZelvanVoice");
}

QString registryFolder() {
    const ApplicationPaths paths(AppInfo::current().bundleIdentifier);
    return paths.runtimeDirectory() + QLatin1Char('/') + paths.folderName() + QStringLiteral("-instances");
}

// One run of the program; ended (SIGTERM, then SIGKILL) when it goes out of scope.
struct App {
    std::unique_ptr<QProcess> process = std::make_unique<QProcess>();

    App(const QString& program, const QStringList& arguments, const QString& serviceURL,
        const QProcessEnvironment& extra = {}) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ZV_PLATFORM"), QStringLiteral("sim"));
        env.insert(QStringLiteral("ZV_PLATFORM_INSTANCES"), QStringLiteral("real"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("ZV_SERVICE_URL"), serviceURL);
        env.insert(extra);
        process->setProcessEnvironment(env);
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        endWithTest(*process);
        process->start(program, arguments);
    }
    ~App() {
        if (process->state() == QProcess::NotRunning)
            return;
        process->terminate();
        if (!process->waitForFinished(20000)) {
            process->kill();
            process->waitForFinished(5000);
        }
    }
    qint64 pid() const { return process->processId(); }
    bool registered() const {
        return QFileInfo::exists(registryFolder() + QStringLiteral("/%1.sock").arg(pid()));
    }
    bool waitRegistered() const {
        return scheduler().pumpUntil(
                   [this] { return registered() || process->state() == QProcess::NotRunning; },
                   kStartLimit) &&
               registered();
    }
    bool waitFinished() {
        return process->waitForFinished(int(std::chrono::milliseconds(kStartLimit).count()));
    }
};

// The launch's mark in the defaults: false while a run is on, true after an orderly quit.
std::optional<bool> cleanShutdownFlag() {
    const ApplicationPaths paths(AppInfo::current().bundleIdentifier);
    UserDefaults defaults(paths.defaultsFile());
    return defaults.boolValue(QStringLiteral("diagnostics.cleanShutdown"));
}

// Unclean-exit rows in the telemetry buffer on disk.
std::int64_t uncleanExitRows() {
    const QString path = ApplicationPaths(AppInfo::current().bundleIdentifier)
                             .supportSubfolder(QStringLiteral("Diagnostics")) +
                         QStringLiteral("/dq.sqlite");
    if (!QFileInfo::exists(path))
        return 0;
    auto db = SqliteDatabase::open(path);
    if (!db)
        return -1;
    auto statement = db->prepare(QStringLiteral("SELECT count(*) FROM ev WHERE code = 700;"));
    if (!statement || statement->step() != 100 /* SQLITE_ROW */)
        return 0; // the table is made by the first launch
    return statement->columnInt64(0);
}

// A private X server of the test's own, which the test may take away.
struct XServer {
    std::unique_ptr<QProcess> process = std::make_unique<QProcess>();
    QString display;

    XServer() {
        const QString program = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (program.isEmpty())
            return;
        endWithTest(*process);
        process->start(program,
                       {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                        QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                        QStringLiteral("1024x768x24")});
        QByteArray out;
        scheduler().pumpUntil(
            [&] {
                out += process->readAllStandardOutput();
                return out.contains('\n') || process->state() == QProcess::NotRunning;
            },
            std::chrono::seconds(20));
        if (out.contains('\n'))
            display = QLatin1Char(':') + QString::fromLatin1(out.trimmed());
    }
    ~XServer() { goAway(); }
    void goAway() {
        if (process->state() == QProcess::NotRunning)
            return;
        process->kill();
        process->waitForFinished(5000);
    }
};

} // namespace detail_InstanceProcessTest

using detail_InstanceProcessTest::App;
using detail_InstanceProcessTest::builtProgram;
using detail_InstanceProcessTest::cleanShutdownFlag;
using detail_InstanceProcessTest::uncleanExitRows;

TEST(InstanceProcess, CopyReplacedOnDiskIsReplacedByTheNextStart) {
    ServiceFixture server;
    const QString folder = makeTempDir(QStringLiteral("install"));
    const QString program = folder + QStringLiteral("/ZelvanVoice");
    ASSERT_TRUE(QFile::copy(builtProgram(), program));

    App old(program, {}, server.baseURL());
    ASSERT_TRUE(old.waitRegistered());

    // A plain second start of the same file only brings the running copy forward.
    {
        App again(program, {}, server.baseURL());
        ASSERT_TRUE(again.waitFinished());
        EXPECT_EQ(again.process->exitCode(), 0);
        EXPECT_EQ(old.process->state(), QProcess::Running);
    }

    // An update replaces the file.
    ASSERT_TRUE(QFile::copy(builtProgram(), program + QStringLiteral(".new")));
    ASSERT_EQ(::rename(QFile::encodeName(program + QStringLiteral(".new")).constData(),
                       QFile::encodeName(program).constData()),
              0);

    // The old copy is asked to quit and ended by force only if it is still there two seconds
    // later. Whether its clean-up (files synced to disk, databases closed) fits into those two
    // seconds depends on how busy the machine is, so either end counts here; the order of the
    // two steps is checked on virtual time by the takeover's own tests.
    App fresh(program, {}, server.baseURL());
    ASSERT_TRUE(old.waitFinished());
    const bool quitByItself =
        old.process->exitStatus() == QProcess::NormalExit && old.process->exitCode() == 0;
    const bool endedByForce = old.process->exitStatus() == QProcess::CrashExit;
    EXPECT_TRUE(quitByItself || endedByForce)
        << "status " << int(old.process->exitStatus()) << ", code " << old.process->exitCode();
    ASSERT_TRUE(fresh.waitRegistered());

    fresh.process->terminate();
    ASSERT_TRUE(fresh.waitFinished());
    QFile log(ApplicationPaths(AppInfo::current().bundleIdentifier)
                  .supportSubfolder(QStringLiteral("Diagnostics")) +
              QStringLiteral("/diag.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray lines = log.readAll();
    const qsizetype at = lines.indexOf("app.instance_takeover");
    ASSERT_GE(at, 0) << lines.constData();
    const QByteArray line = lines.mid(at, lines.indexOf('\n', at) - at);
    EXPECT_TRUE(line.contains("n=1")) << line.constData();
    EXPECT_TRUE(line.contains("ok=1")) << line.constData();
}

TEST(InstanceProcess, KilledRunIsReportedByTheNextLaunchAndAnOrderlyQuitIsNot) {
    ServiceFixture server;
    server.on("diag", HttpReply::json(503, "{}")); // uploads fail and keep their rows on disk
    const auto launched = [] { return cleanShutdownFlag() == false; };
    const auto quit = [](App& app) {
        app.process->terminate(); // the desktop's way of ending a session: an orderly quit
        ASSERT_TRUE(app.waitFinished());
        EXPECT_EQ(app.process->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(app.process->exitCode(), 0);
        EXPECT_EQ(cleanShutdownFlag(), true);
    };

    // An orderly run first, so that what came before in this home counts for nothing.
    const auto orderlyRun = [&] {
        App app(builtProgram(), {}, server.baseURL());
        ASSERT_TRUE(app.waitRegistered());
        ASSERT_TRUE(scheduler().pumpUntil(launched, detail_InstanceProcessTest::kStartLimit));
        quit(app);
    };
    orderlyRun();
    const std::int64_t before = uncleanExitRows();

    {
        App killed(builtProgram(), {}, server.baseURL());
        ASSERT_TRUE(killed.waitRegistered());
        ASSERT_TRUE(scheduler().pumpUntil(launched, detail_InstanceProcessTest::kStartLimit));
        ::kill(pid_t(killed.pid()), SIGKILL);
        ASSERT_TRUE(killed.waitFinished());
    }
    EXPECT_EQ(uncleanExitRows(), before);
    {
        App next(builtProgram(), {}, server.baseURL());
        ASSERT_TRUE(next.waitRegistered());
        ASSERT_TRUE(scheduler().pumpUntil([&] { return uncleanExitRows() == before + 1; },
                                          detail_InstanceProcessTest::kStartLimit))
            << uncleanExitRows();
        quit(next);
    }
    orderlyRun();
    EXPECT_EQ(uncleanExitRows(), before + 1);
}

// The X server going away ends the program once, from its main thread, through its usual
// shutdown: the key tap's own connection to the server does not end the process beside Qt's.
TEST(InstanceProcess, AnXServerThatGoesAwayEndsTheRunInOrder) {
    detail_InstanceProcessTest::XServer x;
    if (x.display.isEmpty()) {
        if (qgetenv("CI") == "true")
            FAIL() << "no Xvfb although CI=true";
        GTEST_SKIP() << "needs Xvfb";
    }
    ServiceFixture server;
    QProcessEnvironment desktop;
    desktop.insert(QStringLiteral("DISPLAY"), x.display);
    desktop.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    desktop.insert(QStringLiteral("ZV_PLATFORM_EVENTTAP"), QStringLiteral("real"));
    desktop.insert(QStringLiteral("ZV_PLATFORM_INPUTSTATE"), QStringLiteral("real"));
    // Qt leaves through exit() once its connection broke, so the objects on the program's stack
    // (Qt's font database with them) are never destroyed: under the sanitizer that is no leak of
    // the program's own.
    desktop.insert(QStringLiteral("ASAN_OPTIONS"),
                   qEnvironmentVariable("ASAN_OPTIONS") + QStringLiteral(":detect_leaks=0"));
    App app(builtProgram(), {}, server.baseURL(), desktop);
    ASSERT_TRUE(app.waitRegistered());
    ASSERT_TRUE(scheduler().pumpUntil([] { return cleanShutdownFlag() == false; },
                                      detail_InstanceProcessTest::kStartLimit));

    x.goAway();
    ASSERT_TRUE(app.waitFinished());
    EXPECT_EQ(app.process->exitStatus(), QProcess::NormalExit)
        << "ended by signal " << app.process->exitCode();
    EXPECT_EQ(cleanShutdownFlag(), true);
}

} // namespace zv::test
