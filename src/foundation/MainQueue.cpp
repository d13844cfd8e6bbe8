#include "foundation/MainQueue.h"

#include <QCoreApplication>
#include <QThread>

namespace zv {

MainQueue& MainQueue::instance() {
    // Held by a shared pointer so timers can keep it weakly like every other executor.
    static std::shared_ptr<MainQueue> queue(new MainQueue);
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
    }
    scheduleDrain();
}

void MainQueue::scheduleDrain() {
    {
        std::lock_guard lock(mutex_);
        if (drainScheduled_ || suspended_ || jobs_.empty())
            return;
        drainScheduled_ = true;
    }
    if (auto* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(
            app, [this] { drain(); }, Qt::QueuedConnection);
}

Cancellable MainQueue::asyncAfter(Duration delay, Job job) {
    return Scheduler::current().after(*this, delay, std::move(job));
}

bool MainQueue::drain() {
    bool ranAny = false;
    {
        std::lock_guard lock(mutex_);
        drainScheduled_ = false;
        if (draining_)
            return false; // a job is draining re-entrantly; the outer drain picks new jobs up
        draining_ = true;
    }
    for (;;) {
        Job job;
        {
            std::lock_guard lock(mutex_);
            if (suspended_ || jobs_.empty())
                break;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        job();
        ranAny = true;
    }
    {
        std::lock_guard lock(mutex_);
        draining_ = false;
    }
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
