#include "foundation/MainQueue.h"

#include <QCoreApplication>
#include <QThread>

namespace zv {

// Lets the application's start-up hook reach the queue without going through instance(),
// which may still be initialising when the hook runs.
struct MainQueueAccess {
    static inline MainQueue* queue = nullptr;
    static void applicationStarted() {
        if (queue)
            queue->scheduleDrain();
    }
};

MainQueue& MainQueue::instance() {
    // Held by a shared pointer so timers can keep it weakly like every other executor.
    static std::shared_ptr<MainQueue> queue = [] {
        std::shared_ptr<MainQueue> q(new MainQueue);
        MainQueueAccess::queue = q.get();
        // Called from every application object's constructor (at once if one exists): jobs
        // posted before it get their drain then.
        qAddPreRoutine(&MainQueueAccess::applicationStarted);
        return q;
    }();
    return *queue;
}

bool MainQueue::isCurrent() const {
    // The main thread is the one that created the application object.
    auto* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

void MainQueue::post(Job job) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
        ++posted_;
    }
    scheduleDrain();
}

void MainQueue::scheduleDrain() {
    std::lock_guard lock(mutex_);
    if (drainScheduled_ || suspended_ || jobs_.empty())
        return;
    auto* app = QCoreApplication::instance();
    if (!app)
        return; // the application's start-up hook schedules it
    drainScheduled_ = true;
    // Posted under the lock, so a drain that clears the flag cannot slip in between.
    QMetaObject::invokeMethod(
        app,
        [this] {
            {
                std::lock_guard lock(mutex_);
                drainScheduled_ = false;
            }
            drain();
        },
        Qt::QueuedConnection);
}

Cancellable MainQueue::asyncAfter(Duration delay, Job job) {
    return Scheduler::current().after(*this, delay, std::move(job));
}

bool MainQueue::drain() {
    std::uint64_t limit = 0;
    {
        std::lock_guard lock(mutex_);
        limit = posted_;
    }
    bool ranAny = false;
    for (;;) {
        Job job;
        {
            std::lock_guard lock(mutex_);
            // The front job is number posted_ - jobs_.size(); later ones wait for the next batch.
            if (suspended_ || jobs_.empty() || posted_ - jobs_.size() >= limit)
                break;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        job();
        ranAny = true;
    }
    scheduleDrain(); // what the batch posted runs after the events waiting now
    return ranAny;
}

bool MainQueue::isIdle() const {
    std::lock_guard lock(mutex_);
    return jobs_.empty() || suspended_;
}

void MainQueue::setSuspended(bool suspended) {
    {
        std::lock_guard lock(mutex_);
        suspended_ = suspended;
    }
    if (!suspended)
        scheduleDrain();
}

} // namespace zv
