#include "foundation/DispatchQueue.h"

#include "foundation/Log.h"
#include "foundation/Scheduler.h"

#include <pthread.h>

namespace zv {

namespace detail_DispatchQueue {
struct Registry {
    std::mutex mutex;
    std::vector<std::weak_ptr<DispatchQueue>> queues;
    std::atomic<std::uint64_t> activity{0};
};
Registry& registry() {
    static Registry* r = new Registry; // never destroyed: queues may outlive static destruction order
    return *r;
}
thread_local DispatchQueue* tlsCurrent = nullptr;
} // namespace detail_DispatchQueue

std::shared_ptr<DispatchQueue> DispatchQueue::create(const QString& label) {
    std::shared_ptr<DispatchQueue> q(new DispatchQueue(label));
    auto& reg = detail_DispatchQueue::registry();
    std::lock_guard lock(reg.mutex);
    std::erase_if(reg.queues, [](const auto& w) { return w.expired(); });
    reg.queues.push_back(q);
    return q;
}

DispatchQueue::DispatchQueue(const QString& label) : label_(label) {
    thread_ = std::thread([this] { run(); });
    threadId_ = thread_.get_id();
    const QByteArray name = threadNameFor(label).toUtf8();
    ::pthread_setname_np(thread_.native_handle(), name.constData());
}

DispatchQueue::~DispatchQueue() {
    shutdown();
}

QString DispatchQueue::threadNameFor(const QString& label) {
    const qsizetype dot = label.lastIndexOf(QLatin1Char('.'));
    QString last = dot >= 0 ? label.mid(dot + 1) : label;
    // The kernel keeps 15 bytes; cut on a character boundary that fits.
    while (last.toUtf8().size() > 15)
        last.chop(1);
    return last;
}

void DispatchQueue::post(Job job) {
    {
        std::lock_guard lock(mutex_);
        if (stopping_)
            return;
        jobs_.push_back(std::move(job));
    }
    detail_DispatchQueue::registry().activity.fetch_add(1);
    condition_.notify_one();
}

bool DispatchQueue::isCurrent() const {
    return detail_DispatchQueue::tlsCurrent == this;
}

DispatchQueue* DispatchQueue::currentQueue() {
    return detail_DispatchQueue::tlsCurrent;
}

Cancellable DispatchQueue::asyncAfter(Duration delay, Job job) {
    return Scheduler::current().after(*this, delay, std::move(job));
}

bool DispatchQueue::runSync(Job job) {
    if (isCurrent()) {
        qCCritical(lcQueue).noquote() << "sync auf die eigene Warteschlange abgelehnt:" << label_;
        return false;
    }
    auto latch = std::make_shared<Latch>();
    auto ran = std::make_shared<std::atomic<bool>>(false);
    {
        std::lock_guard lock(mutex_);
        if (stopping_)
            return false;
        jobs_.push_back([latch, ran, &job] {
            job();
            ran->store(true);
            latch->countDown();
        });
    }
    detail_DispatchQueue::registry().activity.fetch_add(1);
    condition_.notify_one();
    // A synchronous call is not a time-out: it waits for the job however long it takes.
    std::unique_lock lock(latch->mutex());
    latch->condition().wait(lock, [&] { return latch->isReleasedLocked(); });
    return ran->load();
}

DispatchQueue::State DispatchQueue::state() const {
    std::lock_guard lock(mutex_);
    if (parked_)
        return State::Parked;
    return (running_ || !jobs_.empty()) ? State::Busy : State::Idle;
}

void DispatchQueue::setParked(bool parked) {
    {
        std::lock_guard lock(mutex_);
        parked_ = parked;
    }
    detail_DispatchQueue::registry().activity.fetch_add(1);
}

void DispatchQueue::run() {
    detail_DispatchQueue::tlsCurrent = this;
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            condition_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (jobs_.empty())
                break; // stopping and drained
            job = std::move(jobs_.front());
            jobs_.pop_front();
            running_ = true;
        }
        job();
        job = nullptr; // release captures on the queue, before it reports idle
        {
            std::lock_guard lock(mutex_);
            running_ = false;
        }
        detail_DispatchQueue::registry().activity.fetch_add(1);
    }
    detail_DispatchQueue::tlsCurrent = nullptr;
}

void DispatchQueue::shutdown() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    condition_.notify_all();
    if (thread_.joinable()) {
        if (std::this_thread::get_id() == threadId_)
            thread_.detach(); // the last reference died in one of our own jobs
        else
            thread_.join();
    }
}

void DispatchQueue::shutdownAll() {
    for (const auto& q : allQueues())
        q->shutdown();
}

std::vector<std::shared_ptr<DispatchQueue>> DispatchQueue::allQueues() {
    auto& reg = detail_DispatchQueue::registry();
    std::lock_guard lock(reg.mutex);
    std::vector<std::shared_ptr<DispatchQueue>> out;
    for (const auto& w : reg.queues)
        if (auto q = w.lock())
            out.push_back(std::move(q));
    return out;
}

std::uint64_t DispatchQueue::activityCounter() {
    return detail_DispatchQueue::registry().activity.load();
}

} // namespace zv
