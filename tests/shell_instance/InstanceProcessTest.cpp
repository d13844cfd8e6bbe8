// The built program, run as real processes of one user session: a later start of the same file
// gives way to the running copy; a copy whose program file was replaced on disk is replaced by the
// next start.

#include "foundation/AppInfo.h"
#include "foundation/ApplicationPaths.h"
#include "support/ServiceFixture.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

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

    App(const QString& program, const QStringList& arguments, const QString& serviceURL) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ZV_PLATFORM"), QStringLiteral("sim"));
        env.insert(QStringLiteral("ZV_PLATFORM_INSTANCES"), QStringLiteral("real"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("ZV_SERVICE_URL"), serviceURL);
        process->setProcessEnvironment(env);
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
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

} // namespace detail_InstanceProcessTest

using detail_InstanceProcessTest::App;
using detail_InstanceProcessTest::builtProgram;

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

    App fresh(program, {}, server.baseURL());
    ASSERT_TRUE(old.waitFinished());
    EXPECT_EQ(old.process->exitStatus(), QProcess::NormalExit) << "asked to quit, not killed";
    EXPECT_EQ(old.process->exitCode(), 0);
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

} // namespace zv::test
