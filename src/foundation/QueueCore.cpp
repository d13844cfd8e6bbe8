#include "foundation/QueueCore.h"

#include <algorithm>
#include <atomic>

namespace zv {

namespace detail_QueueCore {
struct Registry {
    std::mutex mutex;
    std::vector<std::weak_ptr<QueueCore>> cores;
    // Cores whose handle died on their own thread, kept until that thread has ended.
    std::vector<std::shared_ptr<QueueCore>> released;
    std::atomic<std::uint64_t> activity{0};
};
Registry& registry() {
    static Registry* r = new Registry; // never destroyed: queues may outlive static destruction order
    return *r;
}
thread_local QueueCore* tlsCurrent = nullptr;

void noteActivity() {
    registry().activity.fetch_add(1, std::memory_order_acq_rel);
}
} // namespace detail_QueueCore

QueueCore::QueueCore(const QString& label) : label_(label) {}

QueueCore::~QueueCore() = default;

QueueCore* QueueCore::current() {
    return detail_QueueCore::tlsCurrent;
}

bool QueueCore::enqueue(Job job) {
    {
        std::lock_guard lock(mutex_);
        if (stopping_)
            return false;
        jobs_.push_back(std::move(job));
        ++posted_;
        wakeLocked();
    }
    detail_QueueCore::noteActivity();
    return true;
}

QueueCore::State QueueCore::state() const {
    std::lock_guard lock(mutex_);
    if (parked_)
        return State::Parked;
    return (running_ > 0 || !jobs_.empty()) ? State::Busy : State::Idle;
}

void QueueCore::setParked(bool parked) {
    {
        std::lock_guard lock(mutex_);
        parked_ = parked;
    }
    detail_QueueCore::noteActivity();
}

void QueueCore::enterThread() {
    detail_QueueCore::tlsCurrent = this;
}

void QueueCore::leaveThread() {
    detail_QueueCore::tlsCurrent = nullptr;
    {
        std::lock_guard lock(mutex_);
        finished_ = true;
    }
    detail_QueueCore::noteActivity();
}

bool QueueCore::finished() const {
    std::lock_guard lock(mutex_);
    return finished_;
}

bool QueueCore::waitForJob() {
    std::unique_lock lock(mutex_);
    condition_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
    return !jobs_.empty();
}

bool QueueCore::runNext(std::uint64_t limit) {
    Job job;
    {
        std::lock_guard lock(mutex_);
        // Jobs taken so far = posted_ - jobs_.size(); the front job is number `taken`.
        const std::uint64_t taken = posted_ - jobs_.size();
        if (jobs_.empty() || taken >= limit)
            return false;
        job = std::move(jobs_.front());
        jobs_.pop_front();
        ++running_;
    }
    job();
    job = nullptr; // release captures on the queue, before it reports idle
    {
        std::lock_guard lock(mutex_);
        --running_;
    }
    detail_QueueCore::noteActivity();
    return true;
}

void QueueCore::requestStop() {
    std::lock_guard lock(mutex_);
    if (stopping_)
        return;
    stopping_ = true;
    wakeLocked();
}

void QueueCore::add(const std::shared_ptr<QueueCore>& core) {
    auto& reg = detail_QueueCore::registry();
    std::vector<std::shared_ptr<QueueCore>> ended;
    {
        std::lock_guard lock(reg.mutex);
        std::erase_if(reg.cores, [](const auto& w) { return w.expired(); });
        reg.cores.push_back(core);
        // Reap released cores whose thread has ended (outside the lock: joining takes a moment).
        for (auto it = reg.released.begin(); it != reg.released.end();) {
            if ((*it)->finished()) {
                ended.push_back(std::move(*it));
                it = reg.released.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (auto& c : ended)
        c->joinThread();
}

void QueueCore::release(std::shared_ptr<QueueCore> core) {
    if (!core)
        return;
    core->requestStop();
    if (core->isCurrent()) {
        auto& reg = detail_QueueCore::registry();
        std::lock_guard lock(reg.mutex);
        reg.released.push_back(std::move(core));
        return;
    }
    core->joinThread();
}

void QueueCore::shutdownAll() {
    for (const auto& core : all()) {
        core->requestStop();
        if (!core->isCurrent())
            core->joinThread();
    }
    auto& reg = detail_QueueCore::registry();
    std::vector<std::shared_ptr<QueueCore>> released;
    {
        std::lock_guard lock(reg.mutex);
        std::erase_if(reg.released, [&](auto& c) {
            if (c->isCurrent())
                return false;
            released.push_back(std::move(c));
            return true;
        });
    }
    released.clear(); // each was joined above
}

std::vector<std::shared_ptr<QueueCore>> QueueCore::all() {
    auto& reg = detail_QueueCore::registry();
    std::lock_guard lock(reg.mutex);
    std::vector<std::shared_ptr<QueueCore>> out;
    for (const auto& w : reg.cores)
        if (auto c = w.lock())
            out.push_back(std::move(c));
    for (const auto& c : reg.released)
        if (std::find(out.begin(), out.end(), c) == out.end())
            out.push_back(c);
    return out;
}

std::uint64_t QueueCore::activityCounter() {
    return detail_QueueCore::registry().activity.load(std::memory_order_acquire);
}

} // namespace zv
