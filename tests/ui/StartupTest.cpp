// What the program reads and installs at start: service endpoint, system facts, signal bridge.

#include "app/ServiceConfig.h"
#include "app/SignalBridge.h"
#include "app/SystemInfo.h"
#include "support/TestEnvironment.h"

#include <QFile>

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

TEST(SystemInfo, ParsesOsReleaseQuoting) {
    const auto values = parseOsRelease("# a comment\n"
                                       "PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n"
                                       "NAME='Debian GNU/Linux'\n"
                                       "VERSION_ID=\"12\"\n"
                                       "ID=debian\n"
                                       "QUOTED=\"say \\\"hi\\\" \\\\ now\"\n"
                                       "not a pair\n"
                                       "=novalue\n"
                                       "EMPTY=\n");
    EXPECT_EQ(values.value(QStringLiteral("PRETTY_NAME")), QStringLiteral("Debian GNU/Linux 12 (bookworm)"));
    EXPECT_EQ(values.value(QStringLiteral("NAME")), QStringLiteral("Debian GNU/Linux"));
    EXPECT_EQ(values.value(QStringLiteral("VERSION_ID")), QStringLiteral("12"));
    EXPECT_EQ(values.value(QStringLiteral("ID")), QStringLiteral("debian"));
    EXPECT_EQ(values.value(QStringLiteral("QUOTED")), QStringLiteral("say \"hi\" \\ now"));
    EXPECT_TRUE(values.contains(QStringLiteral("EMPTY")));
    EXPECT_EQ(values.size(), 6);
}

TEST(SystemInfo, ReadsSystemAndModelFromFilesAndToleratesMissingOnes) {
    const QString dir = makeTempDir();
    QFile osRelease(dir + QStringLiteral("/os-release"));
    ASSERT_TRUE(osRelease.open(QIODevice::WriteOnly));
    osRelease.write("NAME=\"Debian GNU/Linux\"\nVERSION_ID=\"12\"\n");
    osRelease.close();
    QFile product(dir + QStringLiteral("/product_name"));
    ASSERT_TRUE(product.open(QIODevice::WriteOnly));
    product.write("ThinkPad X1 Carbon\n");
    product.close();

    const AppInfo info = readAppInfo({osRelease.fileName(), product.fileName()});
    EXPECT_EQ(info.osName, QStringLiteral("Debian GNU/Linux"));
    EXPECT_EQ(info.osVersion, QStringLiteral("12"));
    EXPECT_EQ(info.model, QStringLiteral("ThinkPad X1 Carbon"));
    EXPECT_EQ(info.bundleIdentifier, QStringLiteral("at.qelto.zelvan.zodi"));
    EXPECT_FALSE(info.shortVersion.isEmpty());
    EXPECT_FALSE(info.buildNumber.isEmpty());

    const AppInfo bare = readAppInfo({dir + QStringLiteral("/absent"), dir + QStringLiteral("/absent-too")});
    EXPECT_TRUE(bare.osName.isEmpty());
    EXPECT_TRUE(bare.osVersion.isEmpty());
    EXPECT_TRUE(bare.model.isEmpty());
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
