#include "foundation/Scheduler.h"

#include "foundation/Log.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <map>
#include <mutex>
#include <pthread.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/timerfd.h>
#include <thread>
#include <unistd.h>

namespace zv {

namespace detail_Scheduler {
std::atomic<Scheduler*> installed{nullptr};

struct Timer {
    std::weak_ptr<Executor> executor;
    std::shared_ptr<Job> job;
    Cancellable handle;
    Duration deadline; // on the timer's base
    Duration leeway{0};
    Duration period{0};
    // Periodic timers: set while a tick waits on its executor; a tick finding it set is skipped.
    std::shared_ptr<std::atomic<bool>> queued;
};

constexpr std::size_t kBases = 3;
std::size_t indexOf(TimeBase base) {
    switch (base) {
    case TimeBase::Uptime:
        return 0;
    case TimeBase::Continuous:
        return 1;
    case TimeBase::Wall:
        return 2;
    }
    return 0;
}
constexpr clockid_t kClockIds[kBases] = {CLOCK_MONOTONIC, CLOCK_BOOTTIME, CLOCK_REALTIME};
constexpr TimeBase kBaseOf[kBases] = {TimeBase::Uptime, TimeBase::Continuous, TimeBase::Wall};

timespec toTimespec(Duration d) {
    const auto secs = std::chrono::duration_cast<std::chrono::seconds>(d);
    timespec ts{};
    ts.tv_sec = static_cast<time_t>(secs.count());
    ts.tv_nsec = static_cast<long>((d - secs).count());
    return ts;
}
} // namespace detail_Scheduler

Scheduler& Scheduler::current() {
    if (auto* s = detail_Scheduler::installed.load(std::memory_order_acquire))
        return *s;
    return SystemScheduler::instance();
}

void Scheduler::setCurrent(Scheduler* scheduler) {
    detail_Scheduler::installed.store(scheduler, std::memory_order_release);
}

std::weak_ptr<Executor> Scheduler::holdWeakly(Executor& executor) {
    std::weak_ptr<Executor> weak = executor.weak_from_this();
    if (weak.expired())
        qCCritical(lcQueue) << "Zeitgeber abgelehnt: der Ausführer gehört keinem geteilten Zeiger";
    return weak;
}

Cancellable Scheduler::refused() {
    Cancellable handle;
    handle.cancel();
    return handle;
}

struct SystemScheduler::Impl {
    using Key = std::pair<Duration, std::uint64_t>; // deadline, sequence
    struct Due {
        std::weak_ptr<Executor> executor;
        std::shared_ptr<Job> job;
        Cancellable handle;
        std::shared_ptr<std::atomic<bool>> queued;
    };

    std::mutex mutex;
    std::array<std::map<Key, detail_Scheduler::Timer>, detail_Scheduler::kBases> timers;
    std::uint64_t sequence = 0;
    bool stopping = false;
    int epollFd = -1;
    int wakeFd = -1;
    std::array<int, detail_Scheduler::kBases> timerFds{-1, -1, -1};
    bool usable = false;
    std::thread thread;

    Impl() {
        epollFd = ::epoll_create1(EPOLL_CLOEXEC);
        wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        for (std::size_t i = 0; i < detail_Scheduler::kBases; ++i)
            timerFds[i] = ::timerfd_create(detail_Scheduler::kClockIds[i], TFD_CLOEXEC | TFD_NONBLOCK);
        bool ok = epollFd >= 0 && wakeFd >= 0;
        for (int fd : timerFds)
            ok = ok && fd >= 0;
        if (!ok) {
            // Timers would never fire: say so loudly rather than spin or drop them in silence.
            qCCritical(lcQueue) << "Zeitgeber-Thread ohne Kernel-Zeitgeber, Zeitgeber feuern nicht: errno"
                                << errno;
            return;
        }
        usable = true;
        for (int fd : {wakeFd, timerFds[0], timerFds[1], timerFds[2]}) {
            epoll_event ev{};
            ev.events = EPOLLIN;
            ev.data.fd = fd;
            ::epoll_ctl(epollFd, EPOLL_CTL_ADD, fd, &ev);
        }
    }

    ~Impl() {
        for (int fd : {epollFd, wakeFd, timerFds[0], timerFds[1], timerFds[2]})
            if (fd >= 0)
                ::close(fd);
    }

    void wake() {
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto n = ::write(wakeFd, &one, sizeof one);
    }

    Cancellable add(detail_Scheduler::Timer timer, TimeBase base) {
        Cancellable handle = timer.handle;
        {
            std::lock_guard lock(mutex);
            timers[detail_Scheduler::indexOf(base)].emplace(Key{timer.deadline, ++sequence},
                                                            std::move(timer));
        }
        wake();
        return handle;
    }

    // Takes every timer due on `base` (deadline order), re-queues periodic ones, and arms the
    // base's kernel timer for the earliest deadline plus leeway that remains. Lock held.
    // Dropped jobs land in `dropped`, to die outside the lock (their captures may do anything).
    void collect(std::size_t index, const Clock& clock, std::vector<Due>& due,
                 std::vector<std::shared_ptr<Job>>& dropped) {
        auto& set = timers[index];
        const Duration now = clock.now(detail_Scheduler::kBaseOf[index]);
        std::erase_if(set, [&](auto& entry) {
            if (!entry.second.handle.isCancelled())
                return false;
            dropped.push_back(std::move(entry.second.job));
            return true;
        });
        while (!set.empty() && set.begin()->first.first <= now) {
            auto node = set.extract(set.begin());
            detail_Scheduler::Timer& t = node.mapped();
            if (t.executor.expired()) {
                dropped.push_back(std::move(t.job)); // its executor is gone, and the timer with it
                continue;
            }
            due.push_back({t.executor, t.job, t.handle, t.queued});
            if (t.period > Duration::zero()) {
                // Keep the phase; ticks missed while the thread was late are not made up.
                const auto missed = (now - t.deadline) / t.period + 1;
                t.deadline += missed * t.period;
                node.key() = Key{t.deadline, ++sequence};
                set.insert(std::move(node));
            }
        }
        itimerspec setting{};
        if (!set.empty()) {
            Duration wakeAt = Duration::max();
            for (const auto& [key, t] : set)
                wakeAt = std::min(wakeAt, t.deadline + t.leeway);
            setting.it_value = detail_Scheduler::toTimespec(std::max(wakeAt, Duration(1)));
        }
        int flags = TFD_TIMER_ABSTIME;
        if (detail_Scheduler::kBaseOf[index] == TimeBase::Wall)
            flags |= TFD_TIMER_CANCEL_ON_SET; // a clock change wakes us to look again
        ::timerfd_settime(timerFds[index], flags, &setting, nullptr);
    }

    static void deliver(Due& d) {
        auto executor = d.executor.lock();
        if (!executor)
            return;
        if (d.queued && d.queued->exchange(true))
            return; // the previous tick is still waiting: skip this one
        executor->post([job = d.job, handle = d.handle, queued = d.queued] {
            if (queued)
                queued->store(false);
            if (!handle.isCancelled())
                (*job)();
        });
    }

    void run() {
        ::pthread_setname_np(::pthread_self(), "zv-timers");
        if (!usable)
            return;
        const Clock& clock = SystemClock::instance();
        for (;;) {
            std::vector<Due> due;
            std::vector<std::shared_ptr<Job>> dropped;
            {
                std::lock_guard lock(mutex);
                if (stopping)
                    return;
                for (std::size_t i = 0; i < detail_Scheduler::kBases; ++i)
                    collect(i, clock, due, dropped);
            }
            for (auto& d : due)
                deliver(d);
            due.clear();
            dropped.clear();
            epoll_event events[4];
            const int n = ::epoll_wait(epollFd, events, 4, -1);
            for (int i = 0; i < n; ++i) {
                std::uint64_t count = 0;
                // Drains the counter; a wall timer cancelled by a clock change reads ECANCELED.
                [[maybe_unused]] const auto r = ::read(events[i].data.fd, &count, sizeof count);
            }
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
    d->wake();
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
    auto weak = holdWeakly(executor);
    if (weak.expired())
        return refused();
    detail_Scheduler::Timer t;
    t.executor = std::move(weak);
    t.job = std::make_shared<Job>(std::move(job));
    t.deadline = clock().now(base) + std::max(delay, Duration::zero());
    return d->add(std::move(t), base);
}

Cancellable SystemScheduler::every(Executor& executor, Duration period, Duration leeway, Job job) {
    auto weak = holdWeakly(executor);
    if (weak.expired())
        return refused();
    if (period <= Duration::zero()) {
        qCCritical(lcQueue) << "Zeitgeber abgelehnt: Periode nicht positiv";
        return refused();
    }
    detail_Scheduler::Timer t;
    t.executor = std::move(weak);
    t.job = std::make_shared<Job>(std::move(job));
    t.deadline = clock().uptime() + period;
    t.leeway = std::max(leeway, Duration::zero());
    t.period = period;
    t.queued = std::make_shared<std::atomic<bool>>(false);
    return d->add(std::move(t), TimeBase::Uptime);
}

bool SystemScheduler::wait(Latch& latch, Duration budget) {
    std::unique_lock lock(latch.mutex());
    return latch.condition().wait_for(lock, budget, [&] { return latch.isReleasedLocked(); });
}

} // namespace zv
