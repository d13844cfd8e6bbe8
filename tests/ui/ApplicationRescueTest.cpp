// The rescue clients and the network recovery monitor as the application object builds them:
// installed behind their accessors, talking to the configured service, and the monitor's
// reports reaching the application's hook.

#include "app/Application.h"
#include "devservice/RescueRoutes.h"
#include "history/DictationRecoveryStore.h"
#include "history/HistoryStore.h"
#include "platform/network/sim/SimNetworkPath.h"
#include "rescue/NetworkRecoveryMonitor.h"
#include "rescue/RescueTranscribeService.h"
#include "rescue/ShadowFetchService.h"
#include "support/ServiceFixture.h"
#include "support/SignedInApp.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace zv::test {

TEST(ApplicationRescue, ServicesReachTheServiceAndTheMonitorReportsThePath) {
    using namespace std::chrono_literals;
    ServiceFixture server;
    Application::Options options;
    options.service = ServiceConfig::fromSetting(server.baseURL());
    options.platform = PlatformResolver::all(PlatformChoice::Sim);
    auto app = std::make_unique<Application>(std::move(options));
    auto reports = std::make_shared<std::vector<bool>>();
    QObject::connect(&app->networkRecoveryMonitor(), &NetworkRecoveryMonitor::availabilityChanged,
                     [reports](bool online) { reports->push_back(online); });
    scheduler().settle();
    EXPECT_EQ(*reports, std::vector<bool>{true});

    auto* path = dynamic_cast<sim::SimNetworkPathMonitor*>(app->platform().networkPath.get());
    ASSERT_NE(path, nullptr);
    path->update(false);
    scheduler().settle();
    scheduler().advance(2s);
    EXPECT_EQ(*reports, (std::vector<bool>{true, false}));

    ASSERT_EQ(RescueTranscribeService::shared(), &app->rescueService());
    ASSERT_EQ(ShadowFetchService::shared(), &app->shadowFetch());
    auto outcome = awaitCall<RescueOutcome>([&](auto done) {
        app->rescueService().transcribe(QByteArray(100, 'a'), {}, QStringLiteral("tok"), done);
    });
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->text, QString::fromUtf8(dev::kDevRescueText));

    app->stop();
    EXPECT_EQ(RescueTranscribeService::shared(), nullptr);
    EXPECT_EQ(ShadowFetchService::shared(), nullptr);
}

// The recovery list's restore buttons follow the network as the monitor reports it, not only as it
// was when dictation was switched on.
TEST(ApplicationRescue, TheRecoveryListGoesOfflineAndOnlineWithTheNetwork) {
    using namespace std::chrono_literals;
    ServiceFixture server;
    auto app = std::make_unique<Application>(signedInOptions(server));
    ASSERT_TRUE(signInAsOnboardedUser(*app, server));
    ASSERT_TRUE(app->dictationPipeline().isEnabled());
    auto* path = dynamic_cast<sim::SimNetworkPathMonitor*>(app->platform().networkPath.get());
    ASSERT_NE(path, nullptr);
    const DictationRecoveryStore& list = app->history().recovery();
    EXPECT_TRUE(list.online());

    path->update(false);
    scheduler().settle();
    scheduler().advance(2s);
    EXPECT_FALSE(list.online());
    path->update(true);
    scheduler().settle();
    EXPECT_TRUE(list.online());
    app->stop();
}

} // namespace zv::test
