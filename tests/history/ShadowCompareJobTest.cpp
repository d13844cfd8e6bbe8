#include "history/ShadowCompareService.h"

#include "networking/AppCompatibilityGate.h"
#include "support/ServiceFixture.h"

#include <QNetworkAccessManager>

#include <gtest/gtest.h>

namespace zv {

namespace detail_ShadowCompareJobTest {

// The job pauses between its requests: its one timer is the pause, on the continuous clock (a
// request in flight has its time-outs on the uptime clock).
inline bool pausing() {
    return test::scheduler().pendingTimers() == 1 &&
           test::scheduler().pendingTimers(TimeBase::Continuous) == 1;
}

using namespace std::chrono_literals;
using E = ShadowCompareService::ShadowError;

constexpr char kRunning[] = R"({"success":true,"status":"running"})";

struct Fixture {
    test::ServiceFixture server;
    QNetworkAccessManager network;
    AppCompatibilityGate gate;
    ShadowCompareService service{network, server.routerURL(), &gate};
    std::shared_ptr<std::optional<ShadowCompareService::JobResult>> result =
        std::make_shared<std::optional<ShadowCompareService::JobResult>>();
    std::shared_ptr<ShadowCompareService::Job> job;

    Fixture() { server.on("shadow/create", test::HttpReply::json(200, R"({"success":true,"id":"J1"})")); }
    // A withdrawal still under way keeps its request timers; the next case must not count them.
    ~Fixture() {
        test::scheduler().pumpUntil([] { return test::scheduler().pendingTimers() == 0; });
    }

    void start(QByteArray audio = QByteArray("RIFF-audio")) {
        job = service.transcribe(
            audio, {QStringLiteral("default"), QStringLiteral("de"), false, {}}, QStringLiteral("tok"),
            [r = result](ShadowCompareService::JobResult value) { *r = std::move(value); });
    }
    // Lets each request come back, then moves virtual time over the pause, until the job ends.
    ShadowCompareService::JobResult run() {
        for (int guard = 0; guard < 100; ++guard) {
            if (!test::scheduler().pumpUntil([&] { return result->has_value() || pausing(); }) ||
                result->has_value())
                break;
            test::scheduler().advance(ShadowCompareService::kPollPause);
        }
        EXPECT_TRUE(result->has_value());
        return result->value_or(std::unexpected(E(ShadowCompareService::Transport{})));
    }
    // Every request sent so far has arrived.
    int settledCount(const QByteArray& route) {
        EXPECT_TRUE(server.roundTrip());
        return server.count(route);
    }
    // The withdrawal goes out after the job has ended, on a connection of its own: waits for the
    // one expected, then checks that no second one follows.
    int withdrawals() {
        EXPECT_TRUE(test::scheduler().pumpUntil([this] { return server.count("shadow/cancel") >= 1; }));
        return settledCount("shadow/cancel");
    }
};

} // namespace detail_ShadowCompareJobTest

// A running status and a failed request keep the wait going; "complete" without text ends it
// with the empty text, and a finished job is not withdrawn.
TEST(ShadowCompareJob, PollsOnThroughFailedRequests) {
    detail_ShadowCompareJobTest::Fixture f;
    f.server.queue("shadow/result", test::HttpReply::json(200, detail_ShadowCompareJobTest::kRunning));
    f.server.queue("shadow/result", test::HttpReply::json(502, "<html>bad gateway</html>"));
    f.server.queue("shadow/result", test::HttpReply::json(200, R"({"success":true,"status":"complete"})"));
    f.start();
    const auto result = f.run();
    ASSERT_TRUE(result);
    EXPECT_EQ(*result, QString());
    EXPECT_EQ(f.settledCount("shadow/result"), 3);
    EXPECT_EQ(f.server.count("shadow/cancel"), 0);
    EXPECT_EQ(f.server.requests()[1].body, QByteArray(R"({"id":"J1"})"));
}

// Each way a wait fails ends the job with its error and withdraws the job once.
TEST(ShadowCompareJob, AFailedWaitWithdrawsTheJob) {
    using namespace detail_ShadowCompareJobTest;
    struct Case {
        int status;
        const char* body;
        E error;
    };
    const Case cases[] = {
        {200, R"({"success":true,"status":"error"})",
         E(ShadowCompareService::ServerError{QStringLiteral("provider_error")})},
        {200, R"({"success":true,"status":"error","message":"no speech"})",
         E(ShadowCompareService::ServerError{QStringLiteral("no speech")})},
        {200, R"({"success":false})", E(ShadowCompareService::ServerError{QStringLiteral("http_200")})},
        {401, R"({"success":true,"status":"complete","text":"x"})", E(ShadowCompareService::Unauthorized{})},
    };
    for (const Case& c : cases) {
        Fixture f;
        f.server.queue("shadow/result", test::HttpReply::json(c.status, c.body));
        f.start();
        const auto result = f.run();
        ASSERT_FALSE(result) << c.body;
        EXPECT_EQ(result.error(), c.error) << c.body;
        EXPECT_EQ(f.withdrawals(), 1) << c.body;
        EXPECT_EQ(f.server.lastRequest().body, QByteArray(R"({"id":"J1"})"));
    }
}

// The last poll starts before 120 s have passed; then the job times out and is withdrawn.
TEST(ShadowCompareJob, AJobThatNeverFinishesTimesOutAfterTwoMinutes) {
    detail_ShadowCompareJobTest::Fixture f;
    f.server.on("shadow/result", test::HttpReply::json(200, detail_ShadowCompareJobTest::kRunning));
    const Duration created = Scheduler::current().clock().continuous();
    f.start();
    const auto result = f.run();
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), detail_ShadowCompareJobTest::E(ShadowCompareService::Timeout{}));
    EXPECT_EQ(Scheduler::current().clock().continuous() - created, ShadowCompareService::kPollDeadline);
    EXPECT_EQ(f.settledCount("shadow/result"), 60);
    EXPECT_EQ(f.withdrawals(), 1);
}

// The deadline counts while the machine sleeps, like the pauses do.
TEST(ShadowCompareJob, TheDeadlineCountsThroughSystemSleep) {
    using namespace std::chrono_literals;
    detail_ShadowCompareJobTest::Fixture f;
    f.server.on("shadow/result", test::HttpReply::json(200, detail_ShadowCompareJobTest::kRunning));
    f.start();
    ASSERT_TRUE(test::scheduler().pumpUntil(detail_ShadowCompareJobTest::pausing));
    test::scheduler().sleepSystem(150s);
    const auto result = f.run();
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), detail_ShadowCompareJobTest::E(ShadowCompareService::Timeout{}));
    EXPECT_EQ(f.settledCount("shadow/result"), 1);
}

// Cancelled while it pauses: the job ends at once as cancelled and is withdrawn. Cancelled while
// it is being created: it ends as a failed request, and there is nothing to withdraw.
TEST(ShadowCompareJob, CancellingTheCaller) {
    using namespace detail_ShadowCompareJobTest;
    {
        Fixture f;
        f.start();
        ASSERT_TRUE(test::scheduler().pumpUntil(detail_ShadowCompareJobTest::pausing));
        f.job->cancel();
        test::scheduler().settle();
        ASSERT_TRUE(f.result->has_value());
        EXPECT_EQ(f.result->value().error(), E(ShadowCompareService::Cancelled{}));
        ASSERT_TRUE(f.server.waitForRequests(2));
        EXPECT_EQ(f.settledCount("shadow/cancel"), 1);
        EXPECT_EQ(f.server.count("shadow/result"), 0);
    }
    {
        Fixture f;
        f.server.queue("shadow/create", test::HttpReply::heldUntilReleased(
                                            200, R"({"success":true,"id":"J2"})", QStringLiteral("create")));
        f.start();
        ASSERT_TRUE(f.server.waitForRequests(1));
        f.job->cancel();
        f.server.release(QStringLiteral("create"));
        const auto result = f.run();
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error(), E(ShadowCompareService::Transport{}));
        EXPECT_EQ(f.settledCount("shadow/cancel"), 0);
        EXPECT_EQ(f.server.count("shadow/result"), 0);
    }
}

// Too large fails before anything is sent; a create without a usable id sends nothing more.
TEST(ShadowCompareJob, CreateFailuresSendNothingMore) {
    using namespace detail_ShadowCompareJobTest;
    {
        Fixture f;
        f.start(QByteArray(5'767'169, 'a'));
        const auto result = f.run();
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error(), E(ShadowCompareService::TooLarge{}));
        EXPECT_EQ(f.settledCount("shadow/create"), 0);
    }
    {
        Fixture f;
        f.server.queue("shadow/create", test::HttpReply::json(200, R"({"success":true,"id":""})"));
        f.start();
        const auto result = f.run();
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error(), E(ShadowCompareService::Transport{}));
        EXPECT_EQ(f.settledCount("shadow/create"), 1);
        EXPECT_EQ(f.server.requests().size(), 1);
    }
}

} // namespace zv
