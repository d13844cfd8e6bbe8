// The required-update poller against the development service over real HTTP; its waits on
// virtual time.

#include "shell/UpdatePolicyService.h"
#include "foundation/UserDefaults.h"
#include "networking/APIClient.h"
#include "networking/AppCompatibilityGate.h"
#include "networking/KeychainStore.h"
#include "platform/accessibility/sim/SimDesktop.h"
#include "platform/keychain/sim/SimKeychain.h"
#include "stores/SessionStore.h"
#include "support/RecordingOpener.h"
#include "support/ServiceFixture.h"
#include "support/UpdateGateFakes.h"

#include <gtest/gtest.h>

namespace zv::test {

namespace detail_UpdatePolicyServiceTest {

const QByteArray kPolicy =
    R"({"success":true,"policy":{"id":"p1","minimum_build":150,"install_after":1767225000,"expires_at":1799999999}})";
const RequiredUpdatePolicy kExpected{QStringLiteral("p1"), 150, 1767225000, 1799999999};

struct Fixture : ::testing::Test {
    ServiceFixture server;
    AppCompatibilityGate gate;
    APIClient client{server.routerURL(), &gate};
    sim::SimKeychain keychain;
    KeychainStore keys{keychain, QStringLiteral("svc")};
    UserDefaults defaults{makeTempDir() + QStringLiteral("/d.plist")};
    test::RecordingOpener browser;
    std::unique_ptr<SessionStore> session;
    FixedPolicyRequestFacts facts;
    std::shared_ptr<sim::SimDesktop> desktop = std::make_shared<sim::SimDesktop>();
    std::unique_ptr<RequiredUpdateService> service;
    // What reached the update controller: "none" or the policy's id.
    QStringList delivered;

    void SetUp() override {
        keychain.put(QStringLiteral("svc"), KeychainStore::kCredentialAccount,
                     KeychainStore::encodeCredential({QStringLiteral("tok-1"), 7}));
        defaults.set(
            SessionStore::kProfileKey,
            encodeUserProfile({7, 1, QStringLiteral("a@b.c"), QStringLiteral("Ada"), QStringLiteral("m")}));
        session = std::make_unique<SessionStore>(
            SessionStore::Dependencies{.keychain = &keys, .defaults = &defaults, .client = &client}, browser);
        session->restore();
        scheduler().settle();
        ASSERT_TRUE(session->isSignedIn());
        service = makeService();
    }
    std::unique_ptr<RequiredUpdateService> makeService() {
        RequiredUpdateService::Config config;
        config.routerURL = server.routerURL();
        config.workspace = desktop;
        auto s = std::make_unique<RequiredUpdateService>(std::move(config), facts);
        QObject::connect(s.get(), &RequiredUpdateService::policyHandedOn,
                         [this](std::optional<RequiredUpdatePolicy> policy) {
                             if (policy) {
                                 EXPECT_EQ(*policy, kExpected);
                             }
                             delivered << (policy ? policy->id : QStringLiteral("none"));
                         });
        return s;
    }
    // Starts and waits until the service has handed on the answer of its first request.
    void startAndSettle(RequiredUpdateService& s, int answers = 1) {
        s.start(*session);
        scheduler().settle();
        ASSERT_TRUE(
            scheduler().pumpUntil([&] { return delivered.size() >= 1 + answers && !s.isFetching(); }));
        scheduler().settle();
    }
};

} // namespace detail_UpdatePolicyServiceTest

using UpdatePolicyServiceTest = detail_UpdatePolicyServiceTest::Fixture;
using detail_UpdatePolicyServiceTest::kPolicy;

TEST_F(UpdatePolicyServiceTest, StartMakesOneRequestAndHandsOnItsPolicy) {
    server.on("update_policy", HttpReply::json(200, kPolicy));
    startAndSettle(*service);
    service->start(*session); // a second start changes nothing
    scheduler().settle();
    ASSERT_TRUE(server.roundTrip());
    ASSERT_EQ(server.count("update_policy"), 1);
    EXPECT_EQ(delivered, (QStringList{QStringLiteral("none"), QStringLiteral("p1")}));
    const HttpRequest request = server.lastRequest();
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.header("X-Installation-ID"), "IID-1");
    EXPECT_EQ(request.header("Authorization"), "Bearer tok-1");
    EXPECT_EQ(request.header("X-App-Version"), "1.2.3");

    // The poll loop asks again only after 300 s.
    scheduler().advance(std::chrono::seconds(299));
    ASSERT_TRUE(server.roundTrip());
    EXPECT_EQ(server.count("update_policy"), 1);
    scheduler().advance(std::chrono::seconds(1));
    ASSERT_TRUE(server.waitForRequests(2));
}

TEST_F(UpdatePolicyServiceTest, EveryUnusableAnswerHandsOnNone) {
    // Bodies carrying the policy, padded to the limit and one byte past it.
    QByteArray exact = kPolicy.chopped(1) + R"(,"pad":")";
    const QByteArray tail = R"("})";
    QByteArray over = exact;
    exact += QByteArray(16384 - exact.size() - tail.size(), 'x') + tail;
    over += QByteArray(16385 - over.size() - tail.size(), 'x') + tail;
    ASSERT_EQ(exact.size(), 16384);
    struct Case {
        const char* name;
        int status;
        QByteArray body;
        QString handed;
    };
    const QString none = QStringLiteral("none");
    const Case cases[] = {
        {"policy", 200, kPolicy, QStringLiteral("p1")},
        {"no policy withdraws", 200, R"({"success":true})", none},
        {"16384 bytes are read", 200, exact, QStringLiteral("p1")},
        {"16385 bytes are not", 200, over, none},
        {"success false", 200,
         R"({"success":false,"policy":{"id":"p1","minimum_build":150,"install_after":1}})", none},
        {"not json", 200, "<html>", none},
        {"204", 204, {}, none},
        {"304", 304, kPolicy, none},
        {"500", 500, kPolicy, none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        delivered.clear();
        server.queue("update_policy", HttpReply::json(c.status, c.body));
        auto s = makeService();
        startAndSettle(*s);
        EXPECT_EQ(delivered, (QStringList{none, c.handed}));
    }
}

TEST_F(UpdatePolicyServiceTest, Unauthorized) {
    // A 401 to a request with a token: one more without it.
    server.queue("update_policy", HttpReply::json(401, R"({"success":false})"));
    server.queue("update_policy", HttpReply::json(200, kPolicy));
    startAndSettle(*service);
    EXPECT_EQ(delivered, (QStringList{QStringLiteral("none"), QStringLiteral("p1")}));
    const RequestList requests = server.requests();
    ASSERT_EQ(requests.size(), 2);
    EXPECT_TRUE(requests[0].header("Authorization"));
    EXPECT_FALSE(requests[1].header("Authorization"));
    EXPECT_TRUE(session->isSignedIn()) << "the session store's 401 handling is not involved";

    // A 401 to the request without a token: none, no third request.
    delivered.clear();
    server.on("update_policy", HttpReply::json(401, R"({"success":false})"));
    auto again = makeService();
    startAndSettle(*again);
    ASSERT_TRUE(server.roundTrip());
    EXPECT_EQ(server.count("update_policy"), 4);
    EXPECT_EQ(delivered, (QStringList{QStringLiteral("none"), QStringLiteral("none")}));
}

TEST_F(UpdatePolicyServiceTest, SignOutDuringARequestDropsItsAnswerAndAsksAgainWithoutToken) {
    server.queue("update_policy", HttpReply::heldUntilReleased(200, kPolicy, QStringLiteral("first")));
    server.on("update_policy", HttpReply::json(200, R"({"success":true})"));
    service->start(*session);
    scheduler().settle();
    ASSERT_TRUE(server.waitForRequests(1));
    EXPECT_EQ(delivered, QStringList{QStringLiteral("none")});

    session->clearSession(AuthClearReason::LoggedOut);
    EXPECT_EQ(delivered, (QStringList{QStringLiteral("none"), QStringLiteral("none")}));
    server.release(QStringLiteral("first"));
    ASSERT_TRUE(
        scheduler().pumpUntil([&] { return server.count("update_policy") == 2 && !service->isFetching(); }));
    scheduler().settle();
    EXPECT_FALSE(delivered.contains(QStringLiteral("p1"))) << "the stale answer is dropped";
    EXPECT_FALSE(server.requests()[1].header("Authorization"));
}

TEST_F(UpdatePolicyServiceTest, AsleepNothingIsAskedAndWakeAsksAtOnce) {
    server.queue("update_policy", HttpReply::heldUntilReleased(200, kPolicy, QStringLiteral("first")));
    server.on("update_policy", HttpReply::json(200, kPolicy));
    service->start(*session);
    scheduler().settle();
    ASSERT_TRUE(server.waitForRequests(1));

    // The desktop announces the sleep and later the wake.
    Q_EMIT desktop->willSleep();
    EXPECT_TRUE(service->isSleeping());
    server.release(QStringLiteral("first"));
    ASSERT_TRUE(scheduler().pumpUntil([&] { return !service->isFetching(); }));
    scheduler().settle();
    EXPECT_EQ(delivered, (QStringList{QStringLiteral("none"), QStringLiteral("none")}));

    scheduler().sleepSystem(std::chrono::minutes(20));
    scheduler().advance(std::chrono::seconds(900));
    ASSERT_TRUE(server.roundTrip());
    EXPECT_EQ(server.count("update_policy"), 1);

    Q_EMIT desktop->didWake();
    EXPECT_FALSE(service->isSleeping());
    scheduler().settle();
    ASSERT_TRUE(server.waitForRequests(2));
    ASSERT_TRUE(scheduler().pumpUntil([&] { return delivered.size() == 4 && !service->isFetching(); }));
    EXPECT_EQ(delivered.last(), QStringLiteral("p1"));
}

} // namespace zv::test
