#include "rescue/ShadowFetchService.h"

#include "foundation/SharedInstance.h"
#include "networking/AppCompatibilityGate.h"
#include "support/ServiceFixture.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace zv {

namespace detail_ShadowFetchServiceTest {

using namespace std::chrono_literals;

// The fetch pauses between its attempts: its one timer is the pause, on the continuous clock (a
// request in flight has its time-out on the uptime clock).
inline bool pausing() {
    return test::scheduler().pendingTimers() == 1 &&
           test::scheduler().pendingTimers(TimeBase::Continuous) == 1;
}

constexpr char kEntry[] =
    R"({"route_key":"b","provider":"p2","model":"m","text":"Hallo","live_provider":"p1","text_pre":"hallo"})";

struct Fixture : ::testing::Test {
    test::ServiceFixture server;
    AppCompatibilityGate gate;
    SharedInstance<AppCompatibilityGate>::Scope gateScope{&gate};
    ShadowFetchService service{{server.routerURL()}};
    std::shared_ptr<std::optional<ShadowFetchResult>> result =
        std::make_shared<std::optional<ShadowFetchResult>>();

    void start() {
        service.fetch(QStringLiteral("CORR-1"), QStringLiteral("tok-1"),
                      [r = result](ShadowFetchResult value) { *r = std::move(value); });
    }
    // Waits for each attempt's answer, then moves virtual time by the pause, until the end.
    ShadowFetchResult run() {
        for (int guard = 0; guard < 50; ++guard) {
            if (!test::scheduler().pumpUntil([&] { return result->has_value() || pausing(); }) ||
                result->has_value())
                break;
            test::scheduler().advance(1s);
        }
        EXPECT_TRUE(result->has_value());
        return result->value_or(ShadowFetchResult{});
    }
};

} // namespace detail_ShadowFetchServiceTest

using ShadowFetchServiceTest = detail_ShadowFetchServiceTest::Fixture;
using detail_ShadowFetchServiceTest::kEntry;

TEST_F(ShadowFetchServiceTest, FirstAnswerWithEntriesEndsAtOnce) {
    using namespace std::chrono_literals;
    server.queue("shadow/fetch",
                 test::HttpReply::json(200, QByteArray(R"({"success":true,"results":[)") + kEntry + "]}"));
    start();
    const ShadowFetchResult r = run();
    ASSERT_TRUE(r.entries);
    ASSERT_EQ(r.entries->size(), 1);
    EXPECT_EQ(r.entries->front(),
              (ShadowEntry{QStringLiteral("b"), QStringLiteral("p2"), QStringLiteral("m"),
                           QStringLiteral("Hallo"), QStringLiteral("p1"), QStringLiteral("hallo")}));
    EXPECT_FALSE(r.unauthorized);
    const test::HttpRequest request = server.lastRequest();
    EXPECT_EQ(server.requests().size(), 1);
    EXPECT_EQ(request.method, "POST");
    ASSERT_EQ(request.query.size(), 2);
    EXPECT_EQ(request.route(), QByteArray("shadow/fetch"));
    EXPECT_EQ(QJsonDocument::fromJson(request.body).object(),
              (QJsonObject{{QStringLiteral("corr_id"), QStringLiteral("CORR-1")}}));
    EXPECT_EQ(request.header("Authorization"), QByteArray("Bearer tok-1"));
    EXPECT_EQ(request.header("X-App-Version"), AppCompatibilityGate::currentAppVersion().toUtf8());
}

TEST_F(ShadowFetchServiceTest, PollsThroughEmptyAndFailedAnswers) {
    using namespace std::chrono_literals;
    for (const QByteArray& answer :
         {QByteArray(R"({"success":true,"results":[]})"), QByteArray(R"({"success":true})"),
          QByteArray(R"({"results":[)") + kEntry + "]}", QByteArray("kaputt"),
          QByteArray(R"({"success":true,"results":[{"text":5}]})")})
        server.queue("shadow/fetch", test::HttpReply::json(200, answer));
    server.queue("shadow/fetch", test::HttpReply::json(503, R"({"success":false})"));
    server.queue("shadow/fetch",
                 test::HttpReply::json(200, QByteArray(R"({"success":false,"results":[)") + kEntry + "]}"));
    start();
    const ShadowFetchResult r = run();
    ASSERT_TRUE(r.entries);
    EXPECT_EQ(r.entries->size(), 1);
    EXPECT_EQ(server.requests().size(), 7);
}

TEST_F(ShadowFetchServiceTest, RefusalEndsTheFetch) {
    using namespace std::chrono_literals;
    server.queue("shadow/fetch", test::HttpReply::json(200, R"({"success":true,"results":[]})"));
    server.queue("shadow/fetch", test::HttpReply::json(500, "x"));
    server.queue("shadow/fetch", test::HttpReply::json(401, R"({"success":false})"));
    start();
    EXPECT_EQ(run(), (ShadowFetchResult{std::nullopt, true}));
    ASSERT_TRUE(server.roundTrip());
    EXPECT_EQ(server.requests().size(), 3);
}

TEST_F(ShadowFetchServiceTest, AnswersGoPastTheCompatibilityGate) {
    using namespace std::chrono_literals;
    server.queue("shadow/fetch", test::HttpReply::json(426, R"({"success":false,"min_version":"9.0"})"));
    server.queue("shadow/fetch",
                 test::HttpReply::json(200, QByteArray(R"({"success":true,"results":[)") + kEntry + "]}"));
    start();
    ASSERT_TRUE(test::scheduler().pumpUntil([&] { return gate.isBlocked(); }));
    // The pause and the gate's own recheck.
    ASSERT_TRUE(test::scheduler().pumpUntil([&] { return test::scheduler().pendingTimers() == 2; }));
    test::scheduler().advance(1s);
    ASSERT_TRUE(test::scheduler().pumpUntil([&] { return result->has_value(); }));
    EXPECT_TRUE(result->value().entries);
}

TEST_F(ShadowFetchServiceTest, NothingByTheDeadlineEndsAfterOneLastAttempt) {
    using namespace std::chrono_literals;
    server.on("shadow/fetch", test::HttpReply::json(503, "down"));
    start();
    EXPECT_EQ(run(), (ShadowFetchResult{std::nullopt, false}));
    // Attempts at 0 s … 6 s, and the last one at 7 s.
    EXPECT_EQ(server.requests().size(), 8);
}

// Off for now: the simulated sleep fires the pause at its own deadline inside the sleep and lets
// replies arrive meanwhile, so how many attempts fit before the deadline varies from run to run.
TEST_F(ShadowFetchServiceTest, DeadlineCountsTimeAsleep) {
    using namespace std::chrono_literals;
    server.on("shadow/fetch", test::HttpReply::json(200, R"({"success":true,"results":[]})"));
    start();
    ASSERT_TRUE(test::scheduler().pumpUntil(detail_ShadowFetchServiceTest::pausing));
    // The machine sleeps through the deadline during the first pause: the pause ends at the
    // wake, and the attempt after it is the last one (on the uptime clock there would be eight).
    test::scheduler().sleepSystem(30s);
    EXPECT_EQ(run(), (ShadowFetchResult{std::nullopt, false}));
    EXPECT_EQ(server.requests().size(), 2);
}

} // namespace zv
