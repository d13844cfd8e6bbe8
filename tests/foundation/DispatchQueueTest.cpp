#include "foundation/DispatchQueue.h"
#include "foundation/EventLoopQueue.h"
#include "foundation/Latch.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <pthread.h>
#include <thread>
#include <unistd.h>

using namespace std::chrono_literals;

namespace zv {

TEST(DispatchQueue, RunsJobsSeriallyInOrder) {
    auto q = DispatchQueue::create(QStringLiteral("at.qelto.zelvan.zodi.serial"));
    std::vector<int> order;
    std::atomic<int> concurrent{0}, maxConcurrent{0};
    for (int i = 0; i < 200; ++i)
        q->async([&, i] {
            const int now = ++concurrent;
            maxConcurrent = std::max(maxConcurrent.load(), now);
            order.push_back(i);
            --concurrent;
        });
    q->sync([] {});
    ASSERT_EQ(order.size(), 200u);
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(order[i], i);
    EXPECT_EQ(maxConcurrent, 1);
}

TEST(DispatchQueue, SyncReturnsTheResultAndRefusesASyncOntoItself) {
    auto q = DispatchQueue::create(QStringLiteral("at.qelto.zelvan.zodi.sync"));
    EXPECT_EQ(q->sync([] { return 7; }), 7);
    std::optional<std::optional<int>> inner;
    q->sync([&] { inner = q->sync([] { return 1; }); });
    ASSERT_TRUE(inner.has_value());
    EXPECT_EQ(*inner, std::nullopt);
    EXPECT_TRUE(
        test::logs().contains(QStringLiteral("Queue"), QStringLiteral("sync auf die eigene Warteschlange")));
}

TEST(DispatchQueue, ThreadIsNamedAfterTheLastLabelComponentCutTo15Characters) {
    struct Case {
        QString label;
        QString expected;
    };
    const Case cases[] = {
        {QStringLiteral("at.qelto.zelvan.zodi.diag-io"), QStringLiteral("diag-io")},
        {QStringLiteral("at.qelto.zelvan.zodi.audio-control-avf"), QStringLiteral("audio-control-a")},
        {QStringLiteral("plain"), QStringLiteral("plain")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DispatchQueue::threadNameFor(c.label), c.expected);
        auto q = DispatchQueue::create(c.label);
        const auto name = q->sync([] {
            char buffer[32] = {};
            ::pthread_getname_np(::pthread_self(), buffer, sizeof buffer);
            return QString::fromUtf8(buffer);
        });
        EXPECT_EQ(name, c.expected);
    }
}

namespace detail_DispatchQueueTest {

// How many threads of this process carry `name`.
int threadsNamed(const QString& name) {
    int count = 0;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task + QStringLiteral("/comm")));
        if (comm.open(QIODevice::ReadOnly) && QString::fromUtf8(comm.readAll()).trimmed() == name)
            ++count;
    }
    return count;
}

// Raises its flag when the thread that holds it ends.
struct ThreadEndMark {
    std::atomic<bool>* flag;
    ~ThreadEndMark() { flag->store(true); }
};

} // namespace detail_DispatchQueueTest

TEST(DispatchQueue, StartsItsThreadWithTheFirstJobAndEndsWithoutOne) {
    using detail_DispatchQueueTest::ThreadEndMark;
    using detail_DispatchQueueTest::threadsNamed;
    auto unused = DispatchQueue::create(QStringLiteral("at.qelto.zelvan.zodi.zv-unused"));
    auto used = DispatchQueue::create(QStringLiteral("at.qelto.zelvan.zodi.zv-used"));
    EXPECT_EQ(threadsNamed(QStringLiteral("zv-unused")), 0);
    EXPECT_EQ(threadsNamed(QStringLiteral("zv-used")), 0);
    EXPECT_EQ(unused->state(), DispatchQueue::State::Idle);
    // Set when the queue's thread ends: its thread-local values go before a join returns. (The
    // system lists a joined thread for a moment longer, until it has reaped it.)
    std::atomic<bool> ended{false};
    const auto three = used->sync([&] {
        thread_local const ThreadEndMark mark{&ended};
        (void)mark;
        return 3;
    });
    EXPECT_EQ(three, 3);
    EXPECT_EQ(threadsNamed(QStringLiteral("zv-used")), 1);
    EXPECT_EQ(threadsNamed(QStringLiteral("zv-unused")), 0);
    EXPECT_FALSE(ended);
    // Dropping a queue that never ran a job waits for nothing.
    unused.reset();
    used.reset();
    EXPECT_TRUE(ended) << "its thread ended with it";
}

TEST(DispatchQueue, AsyncAfterRunsOnVirtualTime) {
    auto q = DispatchQueue::create(QStringLiteral("at.qelto.zelvan.zodi.later"));
    std::atomic<int> ran{0};
    q->asyncAfter(2s, [&] { ++ran; });
    test::scheduler().advance(1999ms);
    EXPECT_EQ(ran, 0);
    test::scheduler().advance(1ms);
    EXPECT_EQ(ran, 1);
}

} // namespace zv

namespace zv {

namespace detail_DispatchQueueTest {
// An owner whose jobs keep it alive (a captured or locked strong reference): when the caller
// lets go first, the owner and its queue die on the queue's own thread.
struct Owner {
    std::shared_ptr<Executor> queue;
};
// Holds a queue parked (settle() counts it quiet) until the test releases the latch.
void blockUntil(Latch& latch) {
    Scheduler::current().wait(latch, std::chrono::hours(24));
}
} // namespace detail_DispatchQueueTest

TEST(DispatchQueue, QueueDroppedFromItsOwnJobRunsWhatWasQueuedBehindAndEnds) {
    // Both kinds of queue thread; the last reference dies once inside the job's body (a locked
    // reference), once with the job's captures after it ran. AddressSanitizer reports any use
    // of the freed queue.
    const std::pair<const char*, std::function<std::shared_ptr<Executor>()>> kinds[] = {
        {"DispatchQueue", [] { return DispatchQueue::create(QStringLiteral("at.qelto.zelvan.zodi.owner")); }},
        {"EventLoopQueue",
         [] { return EventLoopQueue::create(QStringLiteral("at.qelto.zelvan.zodi.owner")); }},
    };
    for (const auto& [kind, make] : kinds) {
        for (const bool insideBody : {true, false}) {
            SCOPED_TRACE(std::string(kind) + (insideBody ? ", inside the job" : ", with the job's captures"));
            auto owner = std::make_shared<detail_DispatchQueueTest::Owner>();
            owner->queue = make();
            std::weak_ptr<Executor> weakQueue = owner->queue;
            Latch gate;
            std::atomic<int> ranAfter{0};
            owner->queue->post([&gate] { detail_DispatchQueueTest::blockUntil(gate); });
            owner->queue->post([self = owner, insideBody]() mutable {
                if (insideBody)
                    self.reset();
            });
            for (int i = 0; i < 3; ++i)
                owner->queue->post([&ranAfter] { ++ranAfter; });
            owner.reset();
            gate.countDown();
            test::scheduler().settle();
            EXPECT_TRUE(weakQueue.expired());
            EXPECT_EQ(ranAfter, 3);
        }
    }
    // The released queues' threads are reaped by the next queue made (and by shutdownAll).
    auto next = DispatchQueue::create(QStringLiteral("at.qelto.zelvan.zodi.next"));
    EXPECT_EQ(next->sync([] { return 1; }), 1);
}

TEST(DispatchQueue, DroppedFromAnotherThreadRunsItsPendingJobsFirst) {
    std::atomic<int> ran{0};
    auto q = DispatchQueue::create(QStringLiteral("at.qelto.zelvan.zodi.drop"));
    for (int i = 0; i < 50; ++i)
        q->post([&ran] { ++ran; });
    q.reset(); // joins after the pending jobs
    EXPECT_EQ(ran, 50);
}

// Qt starts a child program in the parent's memory until the program runs. Afterwards work still
// reaches a queue that was already running with what this thread wrote before, and new queues
// start. (The thread sanitizer build checks the hand-over itself: its runtime once lost track of
// the parent there, and the next thread start ended the process.)
TEST(DispatchQueue, HandsOverAndStartsAfterAChildProgramRan) {
    auto running = DispatchQueue::create(QStringLiteral("at.qelto.zelvan.zodi.before-child"));
    ASSERT_TRUE(running->sync([] {}));
    int written = 7;
    QProcess child;
    child.start(QStringLiteral("true"), {});
    ASSERT_TRUE(test::scheduler().pumpUntil([&] { return child.state() == QProcess::NotRunning; }));
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0);
    EXPECT_EQ(running->sync([&] { return written; }), std::optional(7));
    auto later = DispatchQueue::create(QStringLiteral("at.qelto.zelvan.zodi.after-child"));
    EXPECT_EQ(later->sync([] { return 8; }), std::optional(8));
}

} // namespace zv
