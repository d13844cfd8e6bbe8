#include "foundation/Task.h"
#include "foundation/DispatchQueue.h"
#include "foundation/TaskTest.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QNetworkReply>

#include <thread>

using namespace std::chrono_literals;

namespace zv {

namespace detail_TaskTest {

// A reply the test finishes by hand.
class FakeReply final : public QNetworkReply {
public:
    FakeReply() { open(QIODevice::ReadOnly); }
    void finish() {
        setFinished(true);
        Q_EMIT finished();
    }
    void abort() override {}

protected:
    qint64 readData(char*, qint64) override { return -1; }
};

using Sender = test::SignalSender;

// An executor that drops every job, as a stopped queue does.
struct RefusingExecutor final : Executor {
    void post(Job) override {}
    bool isCurrent() const override { return false; }
};

// Jobs are built outside the co_await expression (GCC 12 miscompiles capturing lambdas there).
std::function<int()> timesTen(int i) {
    return [i] { return i * 10; };
}
std::function<bool()> onMainThread() {
    return [] { return MainQueue::instance().isCurrent(); };
}

// Counts frames freed, to see destroyed frames really go.
struct FrameProbe {
    int* freed;
    ~FrameProbe() { ++*freed; }
};

struct Flow {
    TaskScope scope;
    std::vector<QString> steps;
    std::shared_ptr<DispatchQueue> queue =
        DispatchQueue::create(QStringLiteral("at.qelto.zelvan.zodi.task-test"));
    int freed = 0;

    Task<int> scaled(int i) {
        auto job = timesTen(i);
        auto value = co_await zv::onQueue(queue, std::move(job));
        co_return value.value_or(-1);
    }

    Task<> poll(int rounds) {
        for (int i = 0; i < rounds; ++i) {
            if (!co_await zv::sleep(1s)) {
                steps.push_back(QStringLiteral("cancelled"));
                co_return;
            }
            const int value = co_await scaled(i);
            steps.push_back(QString::number(value));
        }
        steps.push_back(QStringLiteral("done"));
    }

    Task<> checkThreads() {
        const auto onQueue = co_await zv::onQueue(queue, onMainThread());
        steps.push_back(QStringLiteral("queue on main: %1").arg(onQueue.value()));
        steps.push_back(QStringLiteral("resumed on main: %1").arg(MainQueue::instance().isCurrent()));
    }

    // One task per kind of await, each recording its answer.
    Task<> sleeper() {
        FrameProbe probe{&freed};
        const bool slept = co_await zv::sleep(10s);
        steps.push_back(QStringLiteral("sleep %1").arg(slept));
    }
    Task<> hopper(std::shared_ptr<Executor> executor, std::shared_ptr<std::atomic<int>> runs) {
        FrameProbe probe{&freed};
        auto job = countRuns(runs);
        const auto answer = co_await zv::onQueue(std::move(executor), std::move(job));
        steps.push_back(QStringLiteral("queue %1").arg(answer.has_value()));
    }
    Task<> listener(Sender* sender) {
        FrameProbe probe{&freed};
        const auto value = co_await zv::nextSignal(sender, &Sender::value);
        steps.push_back(
            QStringLiteral("signal %1").arg(value ? QString::number(*value) : QStringLiteral("none")));
    }
    Task<> fetcher(FakeReply* reply) {
        FrameProbe probe{&freed};
        const bool done = co_await zv::finished(reply);
        steps.push_back(QStringLiteral("reply %1").arg(done));
    }

    static std::function<bool()> countRuns(std::shared_ptr<std::atomic<int>> runs) {
        return [runs] { return ++*runs > 0; };
    }
};

// Holds a queue parked (settle() counts it quiet) until the test releases the latch.
void blockUntil(Latch& latch) {
    Scheduler::current().wait(latch, std::chrono::hours(24));
}

} // namespace detail_TaskTest

TEST(Task, SleepsOnVirtualTimeAndAwaitsTasksThatHopToAQueue) {
    detail_TaskTest::Flow f;
    f.scope.start(f.poll(2));
    EXPECT_TRUE(f.steps.empty());
    EXPECT_EQ(f.scope.runningCount(), 1u);
    test::scheduler().advance(999ms);
    EXPECT_TRUE(f.steps.empty());
    test::scheduler().advance(1ms);
    EXPECT_EQ(f.steps, std::vector<QString>{QStringLiteral("0")});
    test::scheduler().advance(1s);
    EXPECT_EQ(f.steps,
              (std::vector<QString>{QStringLiteral("0"), QStringLiteral("10"), QStringLiteral("done")}));
    EXPECT_EQ(f.scope.runningCount(), 0u);
}

TEST(Task, QueueWorkRunsOffTheMainThreadAndTheTaskResumesOnIt) {
    detail_TaskTest::Flow f;
    f.scope.start(f.checkThreads());
    test::scheduler().settle();
    EXPECT_EQ(f.steps, (std::vector<QString>{QStringLiteral("queue on main: 0"),
                                             QStringLiteral("resumed on main: 1")}));
}

TEST(Task, SignalAwaitDeliversTheNextEmissionFromAnyThreadOrNothingWhenTheSenderDies) {
    detail_TaskTest::Flow f;
    auto* sender = new detail_TaskTest::Sender;
    f.scope.start(f.listener(sender));
    Q_EMIT sender->ping(); // another signal: ignored
    test::scheduler().settle();
    EXPECT_TRUE(f.steps.empty());
    std::thread([sender] { Q_EMIT sender->value(7); }).join(); // queued to the main thread
    test::scheduler().settle();
    EXPECT_EQ(f.steps, std::vector<QString>{QStringLiteral("signal 7")});

    f.scope.start(f.listener(sender));
    Q_EMIT sender->value(8);
    Q_EMIT sender->value(9); // only the next emission counts
    test::scheduler().settle();
    EXPECT_EQ(f.steps.back(), QStringLiteral("signal 8"));

    f.scope.start(f.listener(sender));
    delete sender;
    test::scheduler().settle();
    EXPECT_EQ(f.steps.back(), QStringLiteral("signal none"));
    EXPECT_EQ(f.scope.runningCount(), 0u);
}

TEST(Task, SignalAwaitCarriesSeveralArgumentsAsATuple) {
    struct Local {
        TaskScope scope;
        std::optional<std::tuple<QString, int>> got;
        bool pinged = false;
        Task<> run(detail_TaskTest::Sender* sender) {
            pinged = co_await zv::nextSignal(sender, &detail_TaskTest::Sender::ping);
            got = co_await zv::nextSignal(sender, &detail_TaskTest::Sender::pair);
        }
    } l;
    detail_TaskTest::Sender sender;
    l.scope.start(l.run(&sender));
    Q_EMIT sender.ping();
    test::scheduler().settle();
    Q_EMIT sender.pair(QStringLiteral("a"), 2);
    test::scheduler().settle();
    EXPECT_TRUE(l.pinged);
    EXPECT_EQ(l.got, std::make_tuple(QStringLiteral("a"), 2));
}

TEST(Task, ReplyAwaitAnswersWhenTheReplyFinishesOrAtOnceIfItHas) {
    detail_TaskTest::Flow f;
    detail_TaskTest::FakeReply reply;
    f.scope.start(f.fetcher(&reply));
    test::scheduler().settle();
    EXPECT_TRUE(f.steps.empty());
    reply.finish();
    test::scheduler().settle();
    f.scope.start(f.fetcher(&reply)); // finished already: no suspension
    EXPECT_EQ(f.steps, (std::vector<QString>{QStringLiteral("reply 1"), QStringLiteral("reply 1")}));
}

TEST(Task, QueueAwaitAnswersNothingWhenTheQueueRefusesTheJob) {
    detail_TaskTest::Flow f;
    auto runs = std::make_shared<std::atomic<int>>(0);
    f.scope.start(f.hopper(std::make_shared<detail_TaskTest::RefusingExecutor>(), runs));
    test::scheduler().settle();
    EXPECT_EQ(f.steps, std::vector<QString>{QStringLiteral("queue 0")});
    EXPECT_EQ(*runs, 0);
}

TEST(Task, CancelAnswersEveryPendingAwaitCancelledAndStopsItsSource) {
    detail_TaskTest::Flow f;
    detail_TaskTest::Sender sender;
    detail_TaskTest::FakeReply reply;
    auto runs = std::make_shared<std::atomic<int>>(0);
    Latch gate; // holds the queue so the hop is still pending at cancel
    f.queue->post([&gate] { detail_TaskTest::blockUntil(gate); });

    f.scope.start(f.sleeper());
    f.scope.start(f.hopper(f.queue, runs));
    f.scope.start(f.listener(&sender));
    f.scope.start(f.fetcher(&reply));
    EXPECT_EQ(f.scope.runningCount(), 4u);
    EXPECT_EQ(test::scheduler().pendingTimers(), 1u);

    f.scope.cancel();
    EXPECT_TRUE(f.steps.empty()); // frames resume from the main queue, not inside cancel()
    gate.countDown();
    test::scheduler().settle();
    std::vector<QString> steps = f.steps;
    std::sort(steps.begin(), steps.end());
    EXPECT_EQ(steps, (std::vector<QString>{QStringLiteral("queue 0"), QStringLiteral("reply 0"),
                                           QStringLiteral("signal none"), QStringLiteral("sleep 0")}));
    EXPECT_EQ(f.scope.runningCount(), 0u);
    EXPECT_EQ(f.freed, 4);

    // The sources are stopped: the timer is gone, the queue job skipped, the signals ignored.
    EXPECT_EQ(test::scheduler().pendingTimers(), 0u);
    EXPECT_EQ(*runs, 0);
    Q_EMIT sender.value(1);
    reply.finish();
    test::scheduler().advance(20s);
    EXPECT_EQ(f.steps.size(), 4u);

    // Later awaits answer at once.
    f.scope.start(f.sleeper());
    test::scheduler().settle();
    EXPECT_EQ(f.steps.back(), QStringLiteral("sleep 0"));
    EXPECT_EQ(f.scope.runningCount(), 0u);
}

TEST(Task, DestroyingTheScopeFreesFramesWithoutResumingThem) {
    auto f = std::make_unique<detail_TaskTest::Flow>();
    detail_TaskTest::Sender sender;
    detail_TaskTest::FakeReply reply;
    auto runs = std::make_shared<std::atomic<int>>(0);
    Latch gate;
    auto queue = DispatchQueue::create(QStringLiteral("at.qelto.zelvan.zodi.task-held"));
    queue->post([&gate] { detail_TaskTest::blockUntil(gate); });
    int freed = 0;
    {
        TaskScope scope;
        f->freed = 0;
        scope.start(f->sleeper());
        scope.start(f->hopper(queue, runs));
        scope.start(f->listener(&sender));
        scope.start(f->fetcher(&reply));
        scope.start(f->poll(3)); // suspended inside an awaited task's sleep
        test::scheduler().advance(1s);
        EXPECT_EQ(scope.runningCount(), 5u);
        freed = f->freed;
    }
    EXPECT_EQ(freed, 0);
    EXPECT_EQ(f->freed, 4);
    EXPECT_EQ(f->steps, std::vector<QString>{QStringLiteral("0")});

    // Everything the frames waited for happens now, into nothing.
    gate.countDown();
    Q_EMIT sender.value(1);
    reply.finish();
    test::scheduler().advance(20s);
    EXPECT_EQ(f->steps, std::vector<QString>{QStringLiteral("0")});
    EXPECT_EQ(*runs, 0);
}

} // namespace zv
