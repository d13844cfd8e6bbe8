// Deadline-bounded learning reads on a simulated application whose every accessibility call takes
// virtual time: the deadline before and during a read, cancelling the waiting task, a revoked
// permit, a late value, and a second read queued behind a slow first one, learning or snapshot.

#include "fields/FieldFixture.h"
#include "foundation/Task.h"
#include "support/ManualScheduler.h"

#include <atomic>

namespace zv {

namespace detail_LearningReadTest {

using namespace std::chrono_literals;
using test::scheduler;

struct Box {
    bool done = false;
    std::optional<QString> value;
};

Task<> readInto(FieldTextAccessor* fx, Duration limit, std::shared_ptr<LearningReadPermit> outer,
                std::function<QString()> read, std::shared_ptr<Box> box) {
    Task<std::optional<QString>> task = fx->learningRead<QString>(limit, std::move(outer), std::move(read));
    std::optional<QString> value = co_await std::move(task);
    box->done = true;
    box->value = std::move(value);
}

struct Fixture : test::FieldFixture {
    TaskScope scope;
    std::shared_ptr<std::atomic<int>> runs = std::make_shared<std::atomic<int>>(0);

    // Two value reads of the field, each taking the application's latency.
    std::function<QString()> twoReads() {
        FieldTextAccessor* accessor = fx.get();
        const AXElement e = el(field);
        return [accessor, e, runs = runs] {
            ++*runs;
            const QString a = accessor->value(e).value_or(QStringLiteral("-"));
            const QString b = accessor->value(e).value_or(QStringLiteral("-"));
            return a + u'|' + b;
        };
    }
    std::shared_ptr<Box> start(Duration limit, std::shared_ptr<LearningReadPermit> outer = nullptr) {
        auto box = std::make_shared<Box>();
        scope.start(readInto(fx.get(), limit, std::move(outer), twoReads(), box));
        return box;
    }
    int valueCalls() const { return int(desktop->calls().count(QStringLiteral("get AXValue"))); }
};

using LearningReadTest = Fixture;

TEST_F(LearningReadTest, ValueInTimeAndTheDeadlineDuringTheRead) {
    desktop->setLatency(100, 80ms);
    auto box = start(400ms);
    scheduler().advance(159ms);
    EXPECT_FALSE(box->done);
    scheduler().advance(1ms);
    ASSERT_TRUE(box->done);
    EXPECT_EQ(box->value, QStringLiteral("Hello|Hello"));

    // The deadline passes during the first call: the caller is answered at the deadline, the
    // read's second call is skipped and its late value dropped.
    desktop->clearCalls();
    box = start(50ms);
    scheduler().advance(50ms);
    ASSERT_TRUE(box->done);
    EXPECT_EQ(box->value, std::nullopt);
    scheduler().advance(2s);
    EXPECT_EQ(valueCalls(), 1);

    // A read that ends exactly at the deadline is late too.
    box = start(160ms);
    scheduler().advance(1s);
    EXPECT_TRUE(box->done);
    EXPECT_EQ(box->value, std::nullopt);
}

TEST_F(LearningReadTest, NoTimeOrAReadQueuedPastItsDeadlineNeverRuns) {
    auto none = start(0ms);
    scheduler().advance(1ms);
    EXPECT_TRUE(none->done);
    EXPECT_EQ(none->value, std::nullopt);
    EXPECT_EQ(*runs, 0);

    desktop->setLatency(100, 80ms);
    auto first = start(1s);
    auto second = start(100ms);
    scheduler().advance(100ms);
    EXPECT_TRUE(second->done);
    EXPECT_EQ(second->value, std::nullopt);
    EXPECT_FALSE(first->done);
    scheduler().advance(60ms);
    ASSERT_TRUE(first->done);
    EXPECT_EQ(first->value, QStringLiteral("Hello|Hello"));
    scheduler().advance(1s);
    EXPECT_EQ(*runs, 1); // the second read never ran
}

// The same for the budgeted reads of a dictation's start and end: one whose caller stopped
// waiting before it began never begins, so it does not hold up the reads asked for after it.
TEST_F(LearningReadTest, ASnapshotReadGivenUpBeforeItBeganNeverRuns) {
    desktop->setLatency(100, 80ms);
    FieldTextAccessor* accessor = fx.get();
    EXPECT_EQ(accessor->snapshotRead<QString>(150ms, twoReads()), std::nullopt); // in its first call
    EXPECT_EQ(accessor->snapshotRead<QString>(150ms, twoReads()), std::nullopt); // queued behind it
    scheduler().advance(1s);
    EXPECT_EQ(*runs, 1);
    desktop->setLatency(100, 0ms);
    EXPECT_EQ(accessor->snapshotRead<QString>(150ms, twoReads()), QStringLiteral("Hello|Hello"));
    EXPECT_EQ(*runs, 2);
}

TEST_F(LearningReadTest, CancellingTheTaskOrRevokingThePermitStopsTheRead) {
    desktop->setLatency(100, 80ms);
    // Revoked permit: no read at all.
    auto revoked = std::make_shared<LearningReadPermit>();
    revoked->revoke();
    auto box = start(1s, revoked);
    scheduler().advance(1ms);
    EXPECT_TRUE(box->done);
    EXPECT_EQ(*runs, 0);

    // Revoked during the read.
    auto permit = std::make_shared<LearningReadPermit>();
    desktop->clearCalls();
    box = start(1s, permit);
    scheduler().advance(50ms);
    permit->revoke();
    scheduler().advance(1s);
    ASSERT_TRUE(box->done);
    EXPECT_EQ(box->value, std::nullopt);
    EXPECT_EQ(valueCalls(), 1);

    // The waiting task is cancelled during the read.
    desktop->clearCalls();
    auto cancelled = std::make_shared<Box>();
    {
        TaskScope own;
        own.start(readInto(fx.get(), 1s, nullptr, twoReads(), cancelled));
        scheduler().advance(50ms);
        own.cancel();
        scheduler().advance(1s);
    }
    EXPECT_EQ(cancelled->value, std::nullopt);
    EXPECT_EQ(valueCalls(), 1);

    // Reads made off the learning queue are never skipped.
    desktop->setLatency(100, 0ms);
    EXPECT_EQ(fx->value(el(field)), QStringLiteral("Hello"));
}

} // namespace detail_LearningReadTest

} // namespace zv
