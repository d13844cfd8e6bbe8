#include "foundation/DispatchQueue.h"
#include "foundation/MainQueue.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <condition_variable>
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

TEST(ManualScheduler, RepeatingTimerFiresEveryPeriodUntilCancelledWithoutPilingUpTicks) {
    auto& s = test::scheduler();
    auto& main = MainQueue::instance();
    int ticks = 0;
    Cancellable c = s.every(main, 1s, 100ms, [&] { ++ticks; });
    s.advance(3500ms);
    EXPECT_EQ(ticks, 3);
    main.setSuspended(true); // a hung main thread: ticks wait on it, one at most
    s.advance(5s);
    main.setSuspended(false);
    s.settle();
    EXPECT_EQ(ticks, 4);
    c.cancel();
    s.advance(5s);
    EXPECT_EQ(ticks, 4);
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

namespace detail_SchedulerTest {
// An executor that records what the scheduler hands it, when, and can hold jobs back.
struct RecordingExecutor final : Executor {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<Job> held;
    int posts = 0;
    bool runAtOnce = true;

    void post(Job job) override {
        {
            std::lock_guard lock(mutex);
            if (runAtOnce)
                job(); // on the timer thread, which is enough for recording
            else
                held.push_back(std::move(job));
            ++posts;
        }
        changed.notify_all();
    }
    bool isCurrent() const override { return false; }

    // Real time: these tests run the production scheduler on the machine's clocks.
    template <class P> bool waitFor(P predicate, std::chrono::seconds budget = 10s) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, budget, predicate);
    }
};
} // namespace detail_SchedulerTest

// The production scheduler on real time. Bounds are generous (a loaded two-core machine may run
// a timer late, never early): what is checked is order, never early, and fires at all.
TEST(SystemScheduler, FiresEveryBaseNeverEarlyAndInDeadlineOrder) {
    SystemScheduler s;
    auto executor = std::make_shared<detail_SchedulerTest::RecordingExecutor>();
    const Clock& clock = s.clock();
    struct Fired {
        QString label;
        Duration late; // on the timer's own base
    };
    std::vector<Fired> fired;
    auto record = [&](QString label, TimeBase base, Duration delay) {
        const Duration start = clock.now(base);
        s.after(
            *executor, delay,
            [&fired, &clock, label, base, start, delay] {
                fired.push_back({label, clock.now(base) - start - delay});
            },
            base);
    };
    record(QStringLiteral("uptime 40"), TimeBase::Uptime, 40ms);
    record(QStringLiteral("uptime 10"), TimeBase::Uptime, 10ms);
    record(QStringLiteral("uptime 25 a"), TimeBase::Uptime, 25ms);
    record(QStringLiteral("uptime 25 b"), TimeBase::Uptime, 25ms);
    record(QStringLiteral("continuous 20"), TimeBase::Continuous, 20ms);
    record(QStringLiteral("wall 30"), TimeBase::Wall, 30ms);
    ASSERT_TRUE(executor->waitFor([&] { return executor->posts == 6; }));
    QStringList uptimeOrder;
    for (const auto& f : fired) {
        EXPECT_GE(f.late, Duration::zero()) << f.label.toStdString();
        if (f.label.startsWith(QStringLiteral("uptime")))
            uptimeOrder << f.label;
    }
    EXPECT_EQ(uptimeOrder, (QStringList{QStringLiteral("uptime 10"), QStringLiteral("uptime 25 a"),
                                        QStringLiteral("uptime 25 b"), QStringLiteral("uptime 40")}));
}

TEST(SystemScheduler, RepeatingTimerSkipsTicksWhileOneIsStillQueued) {
    SystemScheduler s;
    auto executor = std::make_shared<detail_SchedulerTest::RecordingExecutor>();
    executor->runAtOnce = false; // the executor is busy: ticks wait
    std::atomic<int> ticks{0};
    Cancellable c = s.every(*executor, 2ms, Duration::zero(), [&] { ++ticks; });
    ASSERT_TRUE(executor->waitFor([&] { return executor->posts == 1; }));
    {
        Latch never; // dozens of periods pass; no second tick is queued behind the first
        s.wait(never, 100ms);
    }
    Job first;
    {
        std::lock_guard lock(executor->mutex);
        EXPECT_EQ(executor->posts, 1);
        first = std::move(executor->held.front());
        executor->held.clear();
    }
    first(); // the tick runs: the next one may come
    EXPECT_EQ(ticks, 1);
    ASSERT_TRUE(executor->waitFor([&] { return executor->posts == 2; }));
    c.cancel();
    Job second;
    {
        std::lock_guard lock(executor->mutex);
        second = std::move(executor->held.front());
    }
    second(); // cancelled after it was queued: does nothing
    EXPECT_EQ(ticks, 1);
}

TEST(SystemScheduler, LeewayLetsATimerWaitForALaterWakeUpItCanShare) {
    SystemScheduler s;
    auto executor = std::make_shared<detail_SchedulerTest::RecordingExecutor>();
    const Clock& clock = s.clock();
    const Duration start = clock.uptime();
    std::vector<std::pair<int, Duration>> fired;
    // Due at 200 ms but may wait until 400 ms; another timer wakes the thread at 300 ms. (Wide
    // margins: the timer thread would have to be starved for 200 ms to see the first alone.)
    s.after(*executor, 300ms, [&] { fired.emplace_back(2, clock.uptime() - start); });
    Cancellable tick =
        s.every(*executor, 200ms, 200ms, [&] { fired.emplace_back(1, clock.uptime() - start); });
    ASSERT_TRUE(executor->waitFor([&] { return executor->posts >= 2; }));
    tick.cancel();
    ASSERT_GE(fired.size(), 2u);
    EXPECT_EQ(fired[0].first, 1);
    EXPECT_GE(fired[0].second, Duration(300ms)); // fired with the later timer, not at 200 ms
    EXPECT_EQ(fired[1].first, 2);
}

TEST(Scheduler, TimerForAnExecutorThatCannotBeHeldWeaklyIsRefusedLoudly) {
    SystemScheduler system;
    Scheduler* schedulers[] = {&system, &test::scheduler()};
    for (Scheduler* s : schedulers) {
        test::logs().clear();
        detail_SchedulerTest::RecordingExecutor onTheStack; // not owned by a shared pointer
        int ran = 0;
        EXPECT_TRUE(s->after(onTheStack, 1ms, [&] { ++ran; }).isCancelled());
        EXPECT_TRUE(s->every(onTheStack, 1ms, 0ms, [&] { ++ran; }).isCancelled());
        EXPECT_TRUE(test::logs().contains(QStringLiteral("Queue"), QStringLiteral("Zeitgeber abgelehnt")));
        EXPECT_EQ(onTheStack.posts, 0);
    }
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
