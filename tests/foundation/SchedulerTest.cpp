#include "foundation/DispatchQueue.h"
#include "foundation/MainQueue.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>

using namespace std::chrono_literals;

namespace zv {

TEST(ManualScheduler, FiresDueTimersInDeadlineThenSequenceOrderWithClockAtDeadline) {
    auto& s = test::scheduler();
    auto& main = MainQueue::instance();
    const Duration start = s.clock().uptime();
    std::vector<std::pair<int, Duration>> fired;
    auto record = [&](int id) { return [&, id] { fired.emplace_back(id, s.clock().uptime() - start); }; };
    s.after(main, 300ms, record(3));
    s.after(main, 100ms, record(1));
    s.after(main, 100ms, record(2)); // same deadline, later sequence
    s.after(main, 1s, record(4));    // beyond the advance

    s.advance(500ms);
    ASSERT_EQ(fired.size(), 3u);
    EXPECT_EQ(fired[0], std::make_pair(1, Duration(100ms)));
    EXPECT_EQ(fired[1], std::make_pair(2, Duration(100ms)));
    EXPECT_EQ(fired[2], std::make_pair(3, Duration(300ms)));
    EXPECT_EQ(s.clock().uptime() - start, Duration(500ms));

    s.advance(500ms);
    ASSERT_EQ(fired.size(), 4u);
    EXPECT_EQ(fired[3].second, Duration(1s));
}

TEST(ManualScheduler, TimerSetByAFiringTimerFiresWithinTheSameAdvance) {
    auto& s = test::scheduler();
    auto& main = MainQueue::instance();
    int chained = 0;
    s.after(main, 100ms, [&] { s.after(main, 100ms, [&] { ++chained; }); });
    s.advance(250ms);
    EXPECT_EQ(chained, 1);
}

TEST(ManualScheduler, CancelledTimersNeverRun) {
    auto& s = test::scheduler();
    int ran = 0;
    Cancellable c = s.after(MainQueue::instance(), 100ms, [&] { ++ran; });
    Cancellable copy = c;
    copy.cancel();
    EXPECT_TRUE(c.isCancelled());
    s.advance(1s);
    EXPECT_EQ(ran, 0);
    EXPECT_EQ(s.pendingTimers(), 0u);
}

TEST(ManualScheduler, RepeatingTimerFiresEveryPeriodUntilCancelled) {
    auto& s = test::scheduler();
    int ticks = 0;
    Cancellable c = s.every(MainQueue::instance(), 1s, 100ms, [&] { ++ticks; });
    s.advance(3500ms);
    EXPECT_EQ(ticks, 3);
    c.cancel();
    s.advance(5s);
    EXPECT_EQ(ticks, 3);
}

TEST(ManualScheduler, SystemSleepMovesWallAndContinuousButNotUptime) {
    auto& s = test::scheduler();
    auto& main = MainQueue::instance();
    const Duration up = s.clock().uptime();
    const Duration cont = s.clock().continuous();
    const WallTime wall = s.clock().wall();
    std::vector<TimeBase> fired;
    s.after(
        main, 10s, [&] { fired.push_back(TimeBase::Uptime); }, TimeBase::Uptime);
    s.after(
        main, 10s, [&] { fired.push_back(TimeBase::Continuous); }, TimeBase::Continuous);
    s.after(
        main, 10s, [&] { fired.push_back(TimeBase::Wall); }, TimeBase::Wall);

    s.sleepSystem(1h);
    EXPECT_EQ(s.clock().uptime(), up);
    EXPECT_EQ(s.clock().continuous() - cont, Duration(1h));
    EXPECT_EQ(s.clock().wall() - wall, std::chrono::duration_cast<WallTime::duration>(1h));
    EXPECT_EQ(fired, (std::vector<TimeBase>{TimeBase::Continuous, TimeBase::Wall}));

    s.advance(10s);
    EXPECT_EQ(fired.size(), 3u);
}

TEST(ManualScheduler, StartsAtTheAgreedVirtualTimes) {
    auto& c = test::scheduler().clock();
    EXPECT_EQ(c.uptime(), Duration(1000s));
    EXPECT_EQ(c.continuous(), Duration(1000s));
    EXPECT_EQ(std::chrono::duration_cast<std::chrono::seconds>(c.wall().time_since_epoch()).count(),
              1767225600);
}

TEST(ManualScheduler, TimerOnAQueueRunsOnThatQueueAndIsDroppedWhenTheQueueIsGone) {
    auto& s = test::scheduler();
    auto queue = DispatchQueue::create(QStringLiteral("at.qelto.zelvan.zodi.timer-test"));
    std::atomic<bool> onQueue{false};
    s.after(*queue, 1s, [&] { onQueue = queue->isCurrent(); });
    s.advance(1s);
    EXPECT_TRUE(onQueue);

    int ran = 0;
    {
        auto shortLived = DispatchQueue::create(QStringLiteral("at.qelto.zelvan.zodi.short"));
        s.after(*shortLived, 1s, [&] { ++ran; });
    }
    s.advance(2s);
    EXPECT_EQ(ran, 0);
}

TEST(MainQueueHop, ReturnsTheMainThreadResultWithinBudget) {
    auto queue = DispatchQueue::create(QStringLiteral("at.qelto.zelvan.zodi.hop"));
    std::optional<int> answer;
    std::atomic<bool> onMain{false};
    queue->post([&] {
        answer = MainQueue::instance().hop<int>(150ms, [&] {
            onMain = MainQueue::instance().isCurrent();
            return 42;
        });
    });
    test::scheduler().settle();
    EXPECT_EQ(answer, 42);
    EXPECT_TRUE(onMain);
}

TEST(MainQueueHop, AnswersNothingWhenTheBudgetRunsOutAndDropsTheLateResult) {
    auto& s = test::scheduler();
    auto queue = DispatchQueue::create(QStringLiteral("at.qelto.zelvan.zodi.hop"));
    MainQueue::instance().setSuspended(true); // the main thread is hanging
    std::atomic<int> lateRuns{0};
    std::optional<int> answer = 7;
    std::atomic<bool> done{false};
    queue->post([&] {
        answer = MainQueue::instance().hop<int>(150ms, [&] {
            ++lateRuns;
            return 42;
        });
        done = true;
    });
    s.settle(); // the queue parks in its bounded wait
    EXPECT_FALSE(done);
    s.advance(149ms);
    EXPECT_FALSE(done);
    s.advance(1ms);
    EXPECT_TRUE(done);
    EXPECT_EQ(answer, std::nullopt);

    MainQueue::instance().setSuspended(false); // the hang ends; the late job runs into the shared box
    s.settle();
    EXPECT_EQ(lateRuns, 1);
    EXPECT_EQ(answer, std::nullopt);
}

TEST(MainQueueHop, RunsInlineOnTheMainThread) {
    EXPECT_EQ(MainQueue::instance().hop<int>(0ms, [] { return 5; }), 5);
}

} // namespace zv
