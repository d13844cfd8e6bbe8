#include "foundation/Scheduler.h"

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <pthread.h>
#include <thread>

namespace zv {

namespace detail_Scheduler {
std::atomic<Scheduler*> installed{nullptr};

struct Timer {
    std::weak_ptr<Executor> executor;
    Job job;
    Cancellable handle;
    TimeBase base;
    Duration deadline; // on `base`
    Duration period{0};
};
} // namespace detail_Scheduler

Scheduler& Scheduler::current() {
    if (auto* s = detail_Scheduler::installed.load(std::memory_order_acquire))
        return *s;
    return SystemScheduler::instance();
}

void Scheduler::setCurrent(Scheduler* scheduler) {
    detail_Scheduler::installed.store(scheduler, std::memory_order_release);
}

// One thread keeps the timers ordered by deadline and posts each due job to its executor.
// Uptime deadlines are waited for exactly; continuous and wall deadlines are re-checked at
// least once a second, since the monotonic wait does not count time spent asleep.
struct SystemScheduler::Impl {
    std::mutex mutex;
    std::condition_variable condition;
    std::multimap<std::pair<Duration, std::uint64_t>, detail_Scheduler::Timer>
        timers; // keyed by uptime estimate
    std::uint64_t sequence = 0;
    bool stopping = false;
    std::thread thread;

    void run() {
        ::pthread_setname_np(::pthread_self(), "zv-timers");
        const Clock& clock = SystemClock::instance();
        std::unique_lock lock(mutex);
        while (!stopping) {
            if (timers.empty()) {
                condition.wait(lock);
                continue;
            }
            // Fire every timer whose deadline passed on its own base.
            bool fired = false;
            for (auto it = timers.begin(); it != timers.end();) {
                auto& t = it->second;
                if (t.handle.isCancelled()) {
                    it = timers.erase(it);
                    continue;
                }
                if (clock.now(t.base) >= t.deadline) {
                    detail_Scheduler::Timer timer = std::move(t);
                    it = timers.erase(it);
                    if (auto executor = timer.executor.lock()) {
                        Job job = timer.job;
                        Cancellable handle = timer.handle;
                        executor->post([job, handle] {
                            if (!handle.isCancelled())
                                job();
                        });
                    }
                    if (timer.period > Duration::zero() && !timer.handle.isCancelled()) {
                        timer.deadline += timer.period;
                        const auto key = std::make_pair(clock.uptime() + timer.period, ++sequence);
                        timers.emplace(key, std::move(timer));
                    }
                    fired = true;
                    continue;
                }
                ++it;
            }
            if (fired || timers.empty())
                continue;
            Duration wake = Duration::max();
            for (const auto& [key, t] : timers) {
                Duration remaining = t.deadline - clock.now(t.base);
                if (t.base != TimeBase::Uptime)
                    remaining = std::min<Duration>(remaining, std::chrono::seconds(1));
                wake = std::min(wake, remaining);
            }
            condition.wait_for(lock, std::max<Duration>(wake, Duration::zero()));
        }
    }
};

SystemScheduler::SystemScheduler() : d(std::make_unique<Impl>()) {
    d->thread = std::thread([this] { d->run(); });
}

SystemScheduler::~SystemScheduler() {
    {
        std::lock_guard lock(d->mutex);
        d->stopping = true;
    }
    d->condition.notify_all();
    if (d->thread.joinable())
        d->thread.join();
}

SystemScheduler& SystemScheduler::instance() {
    static SystemScheduler* scheduler = new SystemScheduler; // lives for the whole process
    return *scheduler;
}

const Clock& SystemScheduler::clock() const {
    return SystemClock::instance();
}

Cancellable SystemScheduler::after(Executor& executor, Duration delay, Job job, TimeBase base) {
    detail_Scheduler::Timer t{executor.weak_from_this(), std::move(job), Cancellable{}, base,
                              clock().now(base) + delay};
    Cancellable handle = t.handle;
    {
        std::lock_guard lock(d->mutex);
        d->timers.emplace(std::make_pair(clock().uptime() + delay, ++d->sequence), std::move(t));
    }
    d->condition.notify_all();
    return handle;
}

Cancellable SystemScheduler::every(Executor& executor, Duration period, Duration /*leeway*/, Job job) {
    detail_Scheduler::Timer t{executor.weak_from_this(), std::move(job), Cancellable{}, TimeBase::Uptime,
                              clock().uptime() + period, period};
    Cancellable handle = t.handle;
    {
        std::lock_guard lock(d->mutex);
        d->timers.emplace(std::make_pair(clock().uptime() + period, ++d->sequence), std::move(t));
    }
    d->condition.notify_all();
    return handle;
}

bool SystemScheduler::wait(Latch& latch, Duration budget) {
    std::unique_lock lock(latch.mutex());
    return latch.condition().wait_for(lock, budget, [&] { return latch.isReleasedLocked(); });
}

} // namespace zv
