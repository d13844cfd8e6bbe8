#include "support/ManualScheduler.h"

#include "foundation/MainQueue.h"
#include "foundation/QueueCore.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include <condition_variable>
#include <thread>

namespace zv::test {

ManualClock::ManualClock()
    : uptime_(std::chrono::seconds(1000)), continuous_(std::chrono::seconds(1000)),
      wall_(WallTime(std::chrono::seconds(1767225600))) {} // 2026-01-01T00:00:00Z

Duration ManualClock::uptime() const {
    std::lock_guard lock(mutex_);
    return uptime_;
}
Duration ManualClock::continuous() const {
    std::lock_guard lock(mutex_);
    return continuous_;
}
WallTime ManualClock::wall() const {
    std::lock_guard lock(mutex_);
    return wall_;
}
void ManualClock::move(Duration awake, Duration asleep) {
    std::lock_guard lock(mutex_);
    uptime_ += awake;
    continuous_ += awake + asleep;
    wall_ += std::chrono::duration_cast<WallTime::duration>(awake + asleep);
}

ManualScheduler::ManualScheduler() = default;

ManualScheduler::~ManualScheduler() {
    // Release anything still parked so no thread stays blocked on a scheduler that is gone, and
    // let each released thread leave wait() (it still tidies the entries) before the scheduler goes.
    std::unique_lock lock(mutex_);
    closing_ = true;
    for (auto& e : entries_)
        if (e.latch) {
            *e.expired = true;
            std::lock_guard l(e.latch->mutex());
            e.latch->condition().notify_all();
        }
    waitersGone_.wait(lock, [this] { return waiting_ == 0; });
}

Cancellable ManualScheduler::after(Executor& executor, Duration delay, Job job, TimeBase base) {
    auto weak = holdWeakly(executor);
    if (weak.expired())
        return refused();
    std::lock_guard lock(mutex_);
    Entry e{++sequence_, base, clock_.now(base) + std::max(delay, Duration::zero())};
    e.executor = std::move(weak);
    e.job = std::move(job);
    Cancellable handle = e.handle;
    entries_.push_back(std::move(e));
    return handle;
}

Cancellable ManualScheduler::every(Executor& executor, Duration period, Duration, Job job) {
    auto weak = holdWeakly(executor);
    if (weak.expired() || period <= Duration::zero())
        return refused();
    std::lock_guard lock(mutex_);
    Entry e{++sequence_, TimeBase::Uptime, clock_.uptime() + period, period};
    e.executor = std::move(weak);
    e.queued = std::make_shared<std::atomic<bool>>(false);
    e.job = std::move(job);
    Cancellable handle = e.handle;
    entries_.push_back(std::move(e));
    return handle;
}

bool ManualScheduler::wait(Latch& latch, Duration budget) {
    if (latch.isReleased())
        return true;
    if (MainQueue::instance().isCurrent()) {
        // The test's own thread cannot let virtual time pass while it waits: run what is
        // queued, and answer "budget ran out" once nothing else can release the latch.
        for (;;) {
            settle();
            if (latch.isReleased())
                return true;
            if (MainQueue::instance().isIdle())
                return false;
        }
    }
    auto expired = std::make_shared<std::atomic<bool>>(false);
    QueueCore* queue = QueueCore::current();
    {
        std::lock_guard lock(mutex_);
        if (closing_)
            return latch.isReleased(); // the scheduler is going: nothing else will release the latch
        Entry e{++sequence_, TimeBase::Uptime, clock_.uptime() + budget};
        e.latch = &latch;
        e.parkedQueue = queue;
        e.expired = expired;
        entries_.push_back(std::move(e));
        ++waiting_;
    }
    bool released = false;
    {
        std::unique_lock lock(latch.mutex());
        if (queue && !latch.isReleasedLocked()) {
            // Parked from here on; whoever wakes us (a release or the budget) marks us busy first.
            queue->setParked(true);
            latch.setParkedQueueLocked(queue);
        }
        latch.condition().wait(lock, [&] { return latch.isReleasedLocked() || expired->load(); });
        released = latch.isReleasedLocked();
        latch.setParkedQueueLocked(nullptr);
    }
    {
        std::lock_guard lock(mutex_);
        std::erase_if(entries_, [&](const Entry& e) { return e.expired == expired; });
        if (--waiting_ == 0)
            waitersGone_.notify_all();
    }
    if (queue)
        queue->setParked(false);
    return released;
}

bool ManualScheduler::fireNextDue(Duration remainingAwake, bool awake) {
    Entry fired;
    {
        std::lock_guard lock(mutex_);
        std::erase_if(entries_, [](const Entry& e) { return !e.latch && e.handle.isCancelled(); });
        auto best = entries_.end();
        Duration bestOffset{};
        for (auto it = entries_.begin(); it != entries_.end(); ++it) {
            if (it->latch && *it->expired)
                continue;
            if (!awake && it->base == TimeBase::Uptime)
                continue; // uptime stands still while the machine sleeps
            // Overdue timers (after a sleep) keep their deadline order.
            const Duration offset = it->deadline - clock_.now(it->base);
            if (offset > remainingAwake)
                continue;
            if (best == entries_.end() || offset < bestOffset ||
                (offset == bestOffset && it->sequence < best->sequence)) {
                best = it;
                bestOffset = offset;
            }
        }
        if (best == entries_.end())
            return false;
        const Duration step = std::max(bestOffset, Duration::zero());
        if (awake)
            clock_.move(step, Duration::zero());
        else
            clock_.move(Duration::zero(), step);
        if (best->latch) {
            Latch* latch = best->latch;
            std::lock_guard l(latch->mutex());
            *best->expired = true;
            if (best->parkedQueue) {
                best->parkedQueue->setParked(false);
                latch->setParkedQueueLocked(nullptr);
            }
            latch->condition().notify_all();
            return true;
        }
        fired = *best;
        if (best->period > Duration::zero()) {
            best->deadline += best->period;
            best->sequence = ++sequence_;
        } else {
            entries_.erase(best);
        }
    }
    if (auto executor = fired.executor.lock()) {
        if (fired.queued && fired.queued->exchange(true))
            return true; // the previous tick still waits on its executor: skipped
        Job job = fired.job;
        Cancellable handle = fired.handle;
        executor->post([job, handle, queued = fired.queued] {
            if (queued)
                queued->store(false);
            if (!handle.isCancelled())
                job();
        });
    }
    return true;
}

void ManualScheduler::advance(Duration d) {
    settle();
    const Duration target = clock_.uptime() + d;
    for (;;) {
        const Duration remaining = target - clock_.uptime();
        if (!fireNextDue(remaining, true))
            break;
        settle();
    }
    const Duration rest = target - clock_.uptime();
    if (rest > Duration::zero())
        clock_.move(rest, Duration::zero());
    settle();
}

void ManualScheduler::sleepSystem(Duration d) {
    settle();
    // Nothing runs while the machine sleeps: the clocks jump to the wake, and every wall and
    // continuous timer that fell due meanwhile fires then, in deadline order; a periodic one
    // ticks once, the rest of its missed ticks are skipped as its previous tick still waits.
    {
        std::lock_guard lock(mutex_);
        clock_.move(Duration::zero(), d);
    }
    while (fireNextDue(Duration::zero(), false)) {
    }
    settle();
}

void ManualScheduler::settle() {
    auto& main = MainQueue::instance();
    // Only a guard against a queue that never ends: on a machine busy with many test programs
    // at once, work that takes milliseconds alone can take many seconds.
    const auto realDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    std::mutex idleMutex;
    std::condition_variable idleCondition;
    int quietRounds = 0;
    for (;;) {
        const auto before = QueueCore::activityCounter();
        bool ran = main.drain();
        QCoreApplication::sendPostedEvents();
        ran = main.drain() || ran;
        bool quiet = true;
        QStringList busy;
        for (const auto& q : QueueCore::all())
            if (q->state() == QueueCore::State::Busy) {
                quiet = false;
                busy << q->label();
            }
        const auto after = QueueCore::activityCounter();
        if (!ran && quiet && before == after && main.isIdle()) {
            if (++quietRounds >= 2)
                return;
            continue;
        }
        quietRounds = 0;
        if (std::chrono::steady_clock::now() > realDeadline) {
            ADD_FAILURE() << "settle(): queues still busy after 60 s: "
                          << busy.join(QStringLiteral(", ")).toStdString();
            return;
        }
        if (!ran) {
            std::unique_lock lock(idleMutex);
            idleCondition.wait_for(lock, std::chrono::microseconds(200));
        }
    }
}

bool ManualScheduler::pumpUntil(const std::function<bool()>& predicate, std::chrono::milliseconds realLimit) {
    const auto realDeadline = std::chrono::steady_clock::now() + realLimit;
    // A real-time tick only to wake the event loop; virtual time does not move.
    QTimer tick;
    tick.setInterval(5);
    tick.start();
    for (;;) {
        MainQueue::instance().drain();
        if (predicate())
            return true;
        if (std::chrono::steady_clock::now() > realDeadline)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

std::size_t ManualScheduler::pendingTimers() const {
    std::lock_guard lock(mutex_);
    return std::size_t(std::count_if(entries_.begin(), entries_.end(),
                                     [](const Entry& e) { return !e.latch && !e.handle.isCancelled(); }));
}

std::size_t ManualScheduler::pendingTimers(TimeBase base) const {
    std::lock_guard lock(mutex_);
    return std::size_t(std::count_if(entries_.begin(), entries_.end(), [base](const Entry& e) {
        return !e.latch && !e.handle.isCancelled() && e.base == base;
    }));
}

} // namespace zv::test
