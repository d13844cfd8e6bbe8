// The application object as the one composition root: everything started in one order, the
// shared accessors pointing at its instances, real I/O reaching its peers, and everything torn
// down in the reverse order.

#include "agent/AgentSocketServer.h"
#include "app/Application.h"
#include "diagnostics/HangProbe.h"
#include "diagnostics/SettingsTelemetry.h"
#include "diagnostics/TelemetryBuffer.h"
#include "diagnostics/TelemetryContext.h"
#include "diagnostics/TelemetryMilestones.h"
#include "diagnostics/TelemetryUploader.h"
#include "diagnostics/ZVDiag.h"
#include "foundation/SharedInstance.h"
#include "networking/APIClient.h"
#include "networking/AppCompatibilityGate.h"
#include "support/ServiceFixture.h"
#include "support/TestEnvironment.h"

#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace zv::test {

namespace detail_CompositionRootTest {

// True when a listener accepts a connection at `path` right now.
bool connects(const QString& path) {
    const QByteArray bytes = QFile::encodeName(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (bytes.isEmpty() || size_t(bytes.size()) >= sizeof(address.sun_path))
        return false;
    std::memcpy(address.sun_path, bytes.constData(), size_t(bytes.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const bool ok = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    ::close(fd);
    return ok;
}

Application::Options simulated(const QString& serviceURL) {
    Application::Options options;
    options.service = ServiceConfig::fromSetting(serviceURL);
    options.platform = [](const char*) { return PlatformChoice::Sim; };
    return options;
}

} // namespace detail_CompositionRootTest

TEST(CompositionRoot, StartsEverythingAndStopsInReverseOrder) {
    using detail_CompositionRootTest::connects;
    ServiceFixture server;
    EXPECT_EQ(APIClient::shared(), nullptr); // nothing exists before the application object
    EXPECT_EQ(TelemetryBuffer::sharedPointer(), nullptr);

    auto app = std::make_unique<Application>(detail_CompositionRootTest::simulated(server.baseURL()));

    // Each accessor hands out the application object's own instance.
    EXPECT_EQ(APIClient::shared(), &app->apiClient());
    EXPECT_EQ(TelemetryUploader::shared(), &app->telemetryUploader());
    EXPECT_NE(AppCompatibilityGate::shared(), nullptr);
    EXPECT_NE(TelemetryBuffer::sharedPointer(), nullptr);
    EXPECT_NE(TelemetryMilestones::shared(), nullptr);
    EXPECT_NE(HangProbe::shared(), nullptr);
    EXPECT_NE(SettingsTelemetry::shared(), nullptr);
    EXPECT_EQ(&ZVDiag::shared(), SharedInstance<ZVDiag>::get());
    EXPECT_EQ(&TelemetryContext::shared(), SharedInstance<TelemetryContext>::get());
    EXPECT_NE(SharedInstance<ZVDiag>::get(), nullptr);

    // The API client talks to the configured service: a request arrives there.
    EXPECT_EQ(app->apiClient().routerURL(), server.routerURL());
    // (Announcements are fetched from the same service at start.)
    app->apiClient().probeUsage();
    const auto usageArrived = [&] {
        const RequestList requests = server.requests();
        return std::any_of(requests.begin(), requests.end(), [](const HttpRequest& r) {
            return r.queryValue(QStringLiteral("r")) == QLatin1String("usage");
        });
    };
    ASSERT_TRUE(scheduler().pumpUntil(usageArrived));

    // The agent socket server listens in the support folder.
    const QString socketPath = app->agentSocketServer().socketPath();
    ASSERT_TRUE(app->agentSocketServer().isListening());
    EXPECT_TRUE(connects(socketPath));

    const QStringList started = app->lifecycle();
    for (const char* name :
         {"defaults", "telemetry buffer", "diagnostic log", "telemetry uploader", "API client", "settings",
          "session", "account", "announcements", "account messages", "settings telemetry", "agent inbox",
          "agent socket server", "QML engine"})
        EXPECT_TRUE(started.contains(QStringLiteral("start ") + QLatin1String(name))) << name;
    // Peers come up before the ones that use them.
    EXPECT_LT(started.indexOf(QStringLiteral("start API client")),
              started.indexOf(QStringLiteral("start session")));
    EXPECT_LT(started.indexOf(QStringLiteral("start session")),
              started.indexOf(QStringLiteral("start account")));
    EXPECT_LT(started.indexOf(QStringLiteral("start agent inbox")),
              started.indexOf(QStringLiteral("start agent socket server")));

    app->stop();
    scheduler().settle();

    // Every start has its stop, in exactly the reverse order.
    const QStringList all = app->lifecycle();
    ASSERT_EQ(all.size(), 2 * started.size());
    for (qsizetype i = 0; i < started.size(); ++i) {
        QString expected = started[started.size() - 1 - i];
        expected.replace(0, 5, QStringLiteral("stop"));
        EXPECT_EQ(all[started.size() + i], expected);
    }
    // Nothing stays installed, and the socket is gone with its listener.
    EXPECT_EQ(APIClient::shared(), nullptr);
    EXPECT_EQ(TelemetryUploader::shared(), nullptr);
    EXPECT_EQ(AppCompatibilityGate::shared(), nullptr);
    EXPECT_EQ(TelemetryBuffer::sharedPointer(), nullptr);
    EXPECT_EQ(SharedInstance<ZVDiag>::get(), nullptr);
    EXPECT_EQ(SharedInstance<TelemetryContext>::get(), nullptr);
    EXPECT_FALSE(connects(socketPath));
    EXPECT_FALSE(QFile::exists(socketPath));

    app.reset(); // a second teardown finds nothing left to do
}

TEST(CompositionRoot, TestsInstallTheirOwnInstances) {
    ServiceFixture server;
    AppCompatibilityGate gate;
    APIClient own(server.routerURL(), &gate);
    SharedInstance<APIClient>::Scope scope(&own);
    {
        Application app(detail_CompositionRootTest::simulated(server.baseURL()));
        EXPECT_EQ(APIClient::shared(), &app.apiClient());
    }
    // The application object's teardown gives the test's instance back.
    EXPECT_EQ(APIClient::shared(), &own);
}

} // namespace zv::test
