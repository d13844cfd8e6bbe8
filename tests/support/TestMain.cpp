// The one main of every test executable. Before anything else runs it points HOME, every XDG
// folder and ZV_HOME into a fresh private folder (tests run as root and must never touch the
// machine's own files), pins time zone and language, runs Qt offscreen, and gives every test a
// fresh manual scheduler and log capture.

#include "support/TestEnvironment.h"

#include "foundation/DispatchQueue.h"
#include "foundation/MainQueue.h"

#include <QDir>
#include <QGuiApplication>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

// Written by the build (the target's generated paths source).
namespace zv::paths {
extern const char* const buildDir;
} // namespace zv::paths

namespace zv::test {

namespace detail_TestMain {
QString root;
std::unique_ptr<ManualScheduler> current;
// What a suite's own set-up and tear-down pump events through, outside every test.
std::unique_ptr<ManualScheduler> betweenTests;
int tempCounter = 0;
QStringList socketDirs; // short folders outside the sandbox, removed at exit

const char* const kFolders[] = {"home", "data", "config", "cache", "state", "runtime", "zvhome"};

void resetSandbox() {
    QDir(root).removeRecursively();
    QDir().mkpath(root);
    ::chmod(QFile::encodeName(root).constData(), 0700);
    for (const char* f : kFolders) {
        const QString path = root + QLatin1Char('/') + QLatin1String(f);
        QDir().mkpath(path);
        ::chmod(QFile::encodeName(path).constData(), 0700);
    }
}

void setEnv(const char* name, const QString& value) {
    ::setenv(name, QFile::encodeName(value).constData(), 1);
}

class Listener : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override {
        resetSandbox();
        current = std::make_unique<ManualScheduler>();
        Scheduler::setCurrent(current.get());
        LogCapture::instance().clear();
        MainQueue::instance().setSuspended(false);
    }
    void OnTestEnd(const ::testing::TestInfo&) override {
        MainQueue::instance().setSuspended(false);
        current->settle();
        Scheduler::setCurrent(nullptr);
        current.reset();
    }
};
} // namespace detail_TestMain

ManualScheduler& scheduler() {
    return detail_TestMain::current ? *detail_TestMain::current : *detail_TestMain::betweenTests;
}
LogCapture& logs() {
    return LogCapture::instance();
}
QString sandboxRoot() {
    return detail_TestMain::root;
}

QString makeTempDir(const QString& prefix) {
    const QString path =
        detail_TestMain::root + QStringLiteral("/%1-%2").arg(prefix).arg(++detail_TestMain::tempCounter);
    QDir().mkpath(path);
    ::chmod(QFile::encodeName(path).constData(), 0700);
    return path;
}

QString makeShortSocketDir() {
    QByteArray pattern("/tmp/zvXXXXXX");
    if (!::mkdtemp(pattern.data()))
        return {};
    ::chmod(pattern.constData(), 0700);
    detail_TestMain::socketDirs.push_back(QString::fromLocal8Bit(pattern));
    return detail_TestMain::socketDirs.back();
}

QString binaryDir() {
    return QString::fromUtf8(paths::buildDir);
}

bool desktopAvailable() {
    return qgetenv("ZV_TEST_DESKTOP") == "1" && !qgetenv("DISPLAY").isEmpty();
}

} // namespace zv::test

int main(int argc, char** argv) {
    using namespace zv::test;
    QByteArray pattern("/tmp/zvtest-XXXXXX");
    if (!::mkdtemp(pattern.data())) {
        std::perror("mkdtemp");
        return 2;
    }
    detail_TestMain::root = QString::fromLocal8Bit(pattern);
    detail_TestMain::resetSandbox();
    const QString& r = detail_TestMain::root;
    detail_TestMain::setEnv("HOME", r + QStringLiteral("/home"));
    detail_TestMain::setEnv("XDG_DATA_HOME", r + QStringLiteral("/data"));
    detail_TestMain::setEnv("XDG_CONFIG_HOME", r + QStringLiteral("/config"));
    detail_TestMain::setEnv("XDG_CACHE_HOME", r + QStringLiteral("/cache"));
    detail_TestMain::setEnv("XDG_STATE_HOME", r + QStringLiteral("/state"));
    detail_TestMain::setEnv("XDG_RUNTIME_DIR", r + QStringLiteral("/runtime"));
    detail_TestMain::setEnv("ZV_HOME", r + QStringLiteral("/zvhome"));
    ::setenv("TZ", "Europe/Berlin", 1);
    ::tzset();
    ::setenv("LANG", "C.UTF-8", 1);
    ::setenv("LC_ALL", "C.UTF-8", 1);
    // Under the private desktop (tests/support/with-desktop.sh) windows are real X11 windows that
    // the accessibility bus and synthesised input can reach; everywhere else Qt runs offscreen.
    if (qgetenv("ZV_TEST_DESKTOP") == "1")
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    else
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::setenv("QT_QUICK_BACKEND", "software", 1);
    ::unsetenv("ZV_PLATFORM");

    LogCapture::instance().install();
    LogCapture::instance().setEcho(qEnvironmentVariableIsSet("ZV_TEST_LOG"));
    QGuiApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));

    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new detail_TestMain::Listener);
    detail_TestMain::betweenTests = std::make_unique<ManualScheduler>();
    const int result = RUN_ALL_TESTS();
    detail_TestMain::betweenTests.reset();

    zv::DispatchQueue::shutdownAll();
    QDir(detail_TestMain::root).removeRecursively();
    for (const QString& dir : detail_TestMain::socketDirs)
        QDir(dir).removeRecursively();
    return result;
}
