#pragma once
// The main thread as an executor. Jobs run from the Qt event loop (or from a test's settle()).
//
// Jobs run in batches: each drain runs the jobs queued when it began, then yields to the event
// loop, so Qt's own events and timers keep their turn under a flood of posts. Drains re-enter:
// a job that spins a nested event loop (a modal dialog, a blocking library) does not stop
// later jobs, timers or hops from running, in order. Jobs posted before the application object
// exists wait and run once its event loop starts.

#include "base/Clock.h"
#include "foundation/Cancellable.h"
#include "foundation/Executor.h"
#include "foundation/Latch.h"
#include "foundation/Scheduler.h"

#include <deque>
#include <mutex>
#include <optional>

namespace zv {

class MainQueue final : public Executor {
public:
    static MainQueue& instance();

    void post(Job job) override;
    bool isCurrent() const override;

    void async(Job job) { post(std::move(job)); }
    Cancellable asyncAfter(Duration delay, Job job);

    // Runs `fn` on the main thread and waits at most `budget` for its result. On the main
    // thread it runs inline. When the budget runs out the answer is nothing; the late result
    // is dropped (the box is shared, so nothing on the caller's stack is touched).
    template <class T> std::optional<T> hop(Duration budget, std::function<T()> fn);

    // Runs the jobs queued so far (not those they post); main thread only. True if any ran.
    bool drain();
    bool isIdle() const;

    // Holds jobs back until resumed, as a suspended queue does (tests use it to model a hang).
    void setSuspended(bool suspended);

private:
    MainQueue() = default;
    friend struct MainQueueAccess;
    void scheduleDrain();

    mutable std::mutex mutex_;
    std::deque<Job> jobs_;
    std::uint64_t posted_ = 0;
    bool drainScheduled_ = false;
    bool suspended_ = false;
};

namespace detail_MainQueue {
template <class T> struct HopBox {
    Latch latch;
    std::mutex mutex;
    std::optional<T> value;
};
} // namespace detail_MainQueue

template <class T> std::optional<T> MainQueue::hop(Duration budget, std::function<T()> fn) {
    if (isCurrent())
        return fn();
    auto box = std::make_shared<detail_MainQueue::HopBox<T>>();
    post([box, fn = std::move(fn)] {
        T result = fn();
        {
            std::lock_guard lock(box->mutex);
            box->value = std::move(result);
        }
        box->latch.countDown();
    });
    if (!Scheduler::current().wait(box->latch, budget))
        return std::nullopt;
    std::lock_guard lock(box->mutex);
    return box->value;
}

} // namespace zv
