// What the program reads and installs at start: service endpoint, system facts, signal bridge.

#include "app/AppInfoReader.h"
#include "app/QmlEngineSetup.h"
#include "app/ServiceConfig.h"
#include "app/SignalBridge.h"
#include "platform/systeminfo/sim/SimSystemInfo.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <QLibraryInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

namespace zv::test {

TEST(ServiceConfig, AcceptsHttpsAnywhereAndHttpOnlyToThisMachine) {
    const QUrl fallback(QString::fromLatin1(ServiceConfig::kDefaultUrl));
    struct Case {
        const char* value;
        QUrl expected;
    };
    const Case cases[] = {
        {"", fallback},
        {"  ", fallback},
        {"https://api.example.com/v1", QUrl(QStringLiteral("https://api.example.com/v1"))},
        {"http://127.0.0.1:9000", QUrl(QStringLiteral("http://127.0.0.1:9000"))},
        {" http://localhost:4000 ", QUrl(QStringLiteral("http://localhost:4000"))},
        {"http://[::1]:5000", QUrl(QStringLiteral("http://[::1]:5000"))},
        {"http://example.com", fallback},
        {"http://127.0.0.1.example.com", fallback},
        {"ftp://127.0.0.1", fallback},
        {"127.0.0.1:8787", fallback},
        {"https://", fallback},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(ServiceConfig::fromSetting(QString::fromUtf8(c.value)).baseUrl, c.expected);
    }
    EXPECT_TRUE(logs().contains(QStringLiteral("App"), QStringLiteral("http://example.com")));
}

TEST(ServiceConfig, RefusedValueIsLoggedWithoutCredentials) {
    ServiceConfig::fromSetting(QStringLiteral("http://user:secret@example.com"));
    EXPECT_TRUE(logs().contains(QStringLiteral("App"), QStringLiteral("example.com")));
    EXPECT_FALSE(logs().containsAnywhere(QStringLiteral("secret")));
}

TEST(QmlEngineSetup, PreloadsThePluginsAModuleFolderNames) {
    using detail_QmlEngineSetup::modulePlugins;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.path();
    const auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile file(folder + QLatin1Char('/') + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    EXPECT_TRUE(modulePlugins(folder).isEmpty()); // no qmldir
    write(QStringLiteral("qmldir"), "module Some.Module\n"
                                    "linktarget Qt6::firstplugin\n"
                                    "optional plugin first\n"
                                    "classname FirstPlugin\n"
                                    "  plugin   second  \n"
                                    "plugin absent\n"
                                    "# plugin commented\n"
                                    "typeinfo plugins.qmltypes\n"
                                    "depends QtQuick auto\n"
                                    "Button 6.0 Button.qml");
    for (const char* lib : {"libfirst.so", "libsecond.so", "libcommented.so"})
        write(QString::fromLatin1(lib), {});
    EXPECT_EQ(modulePlugins(folder), QStringList({folder + QStringLiteral("/libfirst.so"),
                                                  folder + QStringLiteral("/libsecond.so")}));
    // The installed Controls module names its plugin the same way.
    const QString controls =
        QLibraryInfo::path(QLibraryInfo::QmlImportsPath) + QStringLiteral("/QtQuick/Controls");
    EXPECT_EQ(modulePlugins(controls).size(), 1);
}

TEST(AppInfoReader, TakesVersionFromTheBuildAndTheRestFromTheSystem) {
    sim::SimSystemInfo system;
    system.name = QStringLiteral("Debian GNU/Linux");
    system.version = QStringLiteral("12");
    system.machine = QStringLiteral("ThinkPad X1 Carbon");
    const AppInfo info = readAppInfo(system);
    EXPECT_EQ(info.osName, QStringLiteral("Debian GNU/Linux"));
    EXPECT_EQ(info.osVersion, QStringLiteral("12"));
    EXPECT_EQ(info.model, QStringLiteral("ThinkPad X1 Carbon"));
    EXPECT_EQ(info.bundleIdentifier, QStringLiteral("at.qelto.zelvan.zodi"));
    // The project's version (or the one the build was given) and the build number the build
    // was given or counted from the commits, never the placeholders of a build that set none.
    EXPECT_EQ(info.shortVersion, QStringLiteral(ZV_TEST_SHOWN_VERSION));
    EXPECT_EQ(info.buildNumber, QStringLiteral(ZV_TEST_SHOWN_BUILD));
    EXPECT_NE(info.shortVersion, QStringLiteral("0.0.0"));
    EXPECT_NE(info.buildNumber, QStringLiteral("0"));
}

TEST(SignalBridge, DeliversSignalsOnTheEventLoopAndRestoresHandlers) {
    struct sigaction before = {};
    ::sigaction(SIGTERM, nullptr, &before);
    std::vector<int> received;
    {
        SignalBridge bridge({SIGINT, SIGTERM});
        ASSERT_TRUE(bridge.isActive());
        QObject::connect(&bridge, &SignalBridge::received, [&](int n) { received.push_back(n); });
        ::raise(SIGTERM);
        ::raise(SIGINT);
        ASSERT_TRUE(scheduler().pumpUntil([&] { return received.size() == 2; }));
        EXPECT_EQ(received, (std::vector<int>{SIGTERM, SIGINT}));

        SignalBridge second({SIGTERM});
        EXPECT_FALSE(second.isActive());
    }
    struct sigaction after = {};
    ::sigaction(SIGTERM, nullptr, &after);
    EXPECT_EQ(after.sa_handler, before.sa_handler);
}

} // namespace zv::test
