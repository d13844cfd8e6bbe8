#pragma once
// The one source of time and timers. Product code asks Scheduler::current() for the clock,
// for delayed and repeating jobs and for bounded waits; tests install a manual scheduler that
// moves virtual time by hand.

#include "base/Clock.h"
#include "foundation/Cancellable.h"
#include "foundation/Executor.h"
#include "foundation/Latch.h"

namespace zv {

class Scheduler {
public:
    virtual ~Scheduler() = default;

    // The installed scheduler; a process-wide system scheduler unless one was installed.
    static Scheduler& current();
    // Installs `scheduler` (nullptr restores the system scheduler). Not owned.
    static void setCurrent(Scheduler* scheduler);

    virtual const Clock& clock() const = 0;

    // Runs `job` on `executor` once `delay` has passed on `base`, never earlier. The executor is
    // held weakly: a timer whose executor is gone is dropped. An executor that is not owned by a
    // shared pointer cannot be held so: the timer is refused, logged, and comes back cancelled.
    virtual Cancellable after(Executor& executor, Duration delay, Job job,
                              TimeBase base = TimeBase::Uptime) = 0;
    // Runs `job` on `executor` every `period` (first after one period) until cancelled. A tick
    // may come up to `leeway` late, so timers can share a wake-up; it is never early. A tick
    // that finds the previous one still queued is skipped, so ticks never pile up.
    virtual Cancellable every(Executor& executor, Duration period, Duration leeway, Job job) = 0;
    // The only blocking wait: true once the latch is released, false when `budget` ran out first.
    virtual bool wait(Latch& latch, Duration budget) = 0;

    Duration uptime() const { return clock().uptime(); }
    WallTime wallNow() const { return clock().wall(); }

protected:
    // The executor held weakly, or nothing (logged as a fault) when it cannot be.
    static std::weak_ptr<Executor> holdWeakly(Executor& executor);
    // A handle that is cancelled already, for refused timers.
    static Cancellable refused();
};

// The production scheduler: one timer thread that hands due jobs to their executors. Each
// time base has its own kernel timer (timerfd): uptime on CLOCK_MONOTONIC, continuous on
// CLOCK_BOOTTIME (counts through sleep), wall on CLOCK_REALTIME, re-armed when the wall clock is
// set. The thread sleeps until the earliest deadline plus its leeway, then fires everything due.
class SystemScheduler final : public Scheduler {
public:
    SystemScheduler();
    ~SystemScheduler() override;

    const Clock& clock() const override;
    Cancellable after(Executor& executor, Duration delay, Job job, TimeBase base) override;
    Cancellable every(Executor& executor, Duration period, Duration leeway, Job job) override;
    bool wait(Latch& latch, Duration budget) override;

    static SystemScheduler& instance();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace zv
