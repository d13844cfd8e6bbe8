// One copy per session: hand-off of a second start, takeover of copies replaced on disk, on
// virtual time.

#include "shell/SingleInstance.h"
#include "foundation/MainQueue.h"
#include "foundation/Scheduler.h"
#include "platform/instance/sim/SimInstances.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace zv::test {

namespace detail_SingleInstanceTest {

using Sent = sim::SimInstances::Sent;

struct Fixture : ::testing::Test {
    std::shared_ptr<sim::SimInstances> instances = std::make_shared<sim::SimInstances>();
    std::optional<SingleInstance::Outcome> outcome;
    SingleInstance single{instances};

    // A copy started at `start` (clock ticks), replaced on disk or not.
    sim::SimInstances::Copy& add(std::int64_t pid, std::uint64_t start, bool replaced) {
        instances->copies.push_back({{pid, start, replaced}});
        return instances->copies.back();
    }
    Fixture() {
        QObject::connect(&single, &SingleInstance::decided, [this](const SingleInstance::Outcome& o) {
            EXPECT_FALSE(outcome) << "decided twice";
            outcome = o;
        });
    }
    void run(std::optional<QUrl> url = std::nullopt) { single.start(url); }
    // Ends the copy `pid` once `delay` of virtual time has passed.
    void endAfter(std::int64_t pid, Duration delay) {
        Scheduler::current().after(MainQueue::instance(), delay, [this, pid] {
            for (auto& c : instances->copies)
                if (c.peer.pid == pid)
                    c.terminated = true;
        });
    }
    static DiagFields log(const char* n, const char* ok) {
        return {{QStringLiteral("n"), QString::fromLatin1(n)},
                {QStringLiteral("ok"), QString::fromLatin1(ok)}};
    }
};

} // namespace detail_SingleInstanceTest

using SingleInstanceTest = detail_SingleInstanceTest::Fixture;
using detail_SingleInstanceTest::Sent;

TEST_F(SingleInstanceTest, AloneItLaunchesWithoutALogLine) {
    run();
    ASSERT_TRUE(outcome);
    EXPECT_EQ(*outcome, SingleInstance::Outcome{});
}

TEST_F(SingleInstanceTest, SecondStartHandsOverAndNeverEndsTheRunningCopy) {
    add(900, 4000, false);
    add(950, 4500, true);
    run(QUrl(QStringLiteral("zelvantone://auth?code=abc&state=s")));
    ASSERT_TRUE(outcome);
    EXPECT_TRUE(outcome->giveWay);
    EXPECT_FALSE(outcome->takeoverLog);
    // The URL goes to the copy of the current program file; nobody is asked to quit.
    EXPECT_EQ(instances->sent,
              (QList<Sent>{{900, QStringLiteral("open zelvantone://auth?code=abc&state=s")}}));

    outcome.reset();
    instances->sent.clear();
    SingleInstance plain(instances);
    QObject::connect(&plain, &SingleInstance::decided,
                     [this](const SingleInstance::Outcome& o) { outcome = o; });
    plain.start(std::nullopt);
    ASSERT_TRUE(outcome);
    EXPECT_TRUE(outcome->giveWay);
    EXPECT_EQ(instances->sent, (QList<Sent>{{900, QStringLiteral("show")}}));
}

TEST_F(SingleInstanceTest, UrlNobodyTakesIsKeptByThisStart) {
    add(900, 4000, false).accepts = false;
    run(QUrl(QStringLiteral("zelvantone://auth?code=abc")));
    ASSERT_TRUE(outcome);
    EXPECT_FALSE(outcome->giveWay);
    EXPECT_TRUE(instances->sent.isEmpty());
}

TEST_F(SingleInstanceTest, ReplacedCopyThatQuitsPoliteIsNeverForced) {
    add(900, 4000, true).quitsWhenAsked = false;
    endAfter(900, std::chrono::milliseconds(1200));
    run();
    EXPECT_FALSE(outcome);
    scheduler().advance(std::chrono::milliseconds(1250));
    ASSERT_TRUE(outcome);
    EXPECT_EQ(*outcome, (SingleInstance::Outcome{false, log("1", "1")}));
    EXPECT_EQ(instances->sent, (QList<Sent>{{900, QStringLiteral("quit")}}));
}

TEST_F(SingleInstanceTest, HangingCopyIsForcedAfterTheGracefulWait) {
    auto& copy = add(900, 4000, true);
    copy.quitsWhenAsked = false;
    run();
    scheduler().advance(std::chrono::milliseconds(1950));
    EXPECT_EQ(instances->sent.size(), 1);
    scheduler().advance(std::chrono::milliseconds(100));
    ASSERT_TRUE(outcome);
    EXPECT_EQ(*outcome, (SingleInstance::Outcome{false, log("1", "1")}));
    EXPECT_EQ(instances->sent, (QList<Sent>{{900, QStringLiteral("quit")}, {900, QStringLiteral("kill")}}));
}

TEST_F(SingleInstanceTest, SurvivorOfEveryRequestComesToTheFrontAndThisStartGivesWay) {
    add(800, 3000, true);
    auto& stubborn = add(900, 4000, true);
    stubborn.quitsWhenAsked = false;
    stubborn.diesWhenForced = false;
    run();
    scheduler().advance(std::chrono::milliseconds(2000));
    EXPECT_FALSE(outcome);
    scheduler().advance(std::chrono::milliseconds(1550));
    ASSERT_TRUE(outcome);
    EXPECT_EQ(*outcome, (SingleInstance::Outcome{true, log("2", "0")}));
    EXPECT_EQ(instances->sent, (QList<Sent>{{800, QStringLiteral("quit")},
                                            {900, QStringLiteral("quit")},
                                            {900, QStringLiteral("kill")},
                                            {900, QStringLiteral("show")}}));
}

TEST_F(SingleInstanceTest, NewerCopyWinsBeforeAnyRequest) {
    // Own start: pid 1000 at 5000 ticks.
    struct Case {
        std::int64_t pid;
        std::uint64_t start;
        bool giveWay;
    };
    const Case cases[] = {
        {900, 5001, true},  // started later
        {1001, 5000, true}, // same start: the higher pid stays
        {999, 5000, false}, // same start, lower pid: this one stays
        {900, 4999, false}, // started earlier
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pid << "@" << c.start);
        instances->copies.clear();
        instances->sent.clear();
        outcome.reset();
        add(c.pid, c.start, true);
        SingleInstance single2(instances);
        QObject::connect(&single2, &SingleInstance::decided,
                         [this](const SingleInstance::Outcome& o) { outcome = o; });
        single2.start(std::nullopt);
        scheduler().advance(std::chrono::seconds(4));
        ASSERT_TRUE(outcome);
        EXPECT_EQ(outcome->giveWay, c.giveWay);
        if (c.giveWay) {
            EXPECT_FALSE(outcome->takeoverLog);
            EXPECT_TRUE(instances->sent.isEmpty());
        } else {
            EXPECT_EQ(outcome->takeoverLog, log("1", "1"));
        }
    }
}

} // namespace zv::test
