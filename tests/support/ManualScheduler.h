#pragma once
// Virtual time for tests. Nothing moves until the test says so:
//   advance(d)     fires due timers in (deadline, sequence) order with the clock at each deadline,
//                  settling after each;
//   settle()       runs queued jobs until every queue (DispatchQueue, EventLoopQueue, main) is
//                  idle or parked in a bounded wait;
//   pumpUntil(p)   runs Qt's event loop for real I/O until p() holds; virtual time stands still;
//   sleepSystem(d) moves wall and continuous time, not uptime (a machine asleep); the wall and
//                  continuous timers that fell due fire at the wake.

#include "foundation/Scheduler.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

namespace zv {
class QueueCore;
}

namespace zv::test {

class ManualClock final : public Clock {
public:
    ManualClock();
    Duration uptime() const override;
    Duration continuous() const override;
    WallTime wall() const override;
    void move(Duration awake, Duration asleep);

private:
    mutable std::mutex mutex_;
    Duration uptime_;
    Duration continuous_;
    WallTime wall_;
};

class ManualScheduler final : public Scheduler {
public:
    ManualScheduler();
    ~ManualScheduler() override;

    const Clock& clock() const override { return clock_; }
    Cancellable after(Executor& executor, Duration delay, Job job, TimeBase base = TimeBase::Uptime) override;
    Cancellable every(Executor& executor, Duration period, Duration leeway, Job job) override;
    bool wait(Latch& latch, Duration budget) override;

    void advance(Duration d);
    void settle();
    bool pumpUntil(const std::function<bool()>& predicate,
                   std::chrono::milliseconds realLimit = std::chrono::seconds(10));
    void sleepSystem(Duration d);

    std::size_t pendingTimers() const;
    // Only the timers on one clock: a pause on the continuous clock apart from request time-outs.
    std::size_t pendingTimers(TimeBase base) const;

private:
    struct Entry {
        std::uint64_t sequence;
        TimeBase base;
        Duration deadline;
        Duration period{0};
        std::weak_ptr<Executor> executor;
        Job job;
        Cancellable handle;
        // Periodic timers: set while a tick waits on its executor (ticks never pile up).
        std::shared_ptr<std::atomic<bool>> queued;
        // Bounded waits are entries too: they expire like timers.
        Latch* latch = nullptr;
        QueueCore* parkedQueue = nullptr;
        std::shared_ptr<std::atomic<bool>> expired;
    };
    bool fireNextDue(Duration remainingAwake, bool awake);

    ManualClock clock_;
    mutable std::mutex mutex_;
    std::vector<Entry> entries_;
    // Threads inside wait(): the scheduler is not gone before the last of them has left it.
    int waiting_ = 0;
    bool closing_ = false;
    std::condition_variable waitersGone_;
    std::uint64_t sequence_ = 0;
};

} // namespace zv::test
