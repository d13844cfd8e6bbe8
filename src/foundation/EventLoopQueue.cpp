#include "foundation/EventLoopQueue.h"

#include "foundation/DispatchQueue.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QThread>

namespace zv {

namespace detail_EventLoopQueue {

class LoopCore;

// QThread's run() is the thread's whole life: the core's main, around QThread's own loop.
class LoopThread final : public QThread {
public:
    explicit LoopThread(LoopCore* core) : core_(core) {}
    void execLoop() { exec(); }

protected:
    void run() override;

private:
    LoopCore* core_;
};

class LoopCore final : public QueueCore {
public:
    explicit LoopCore(const QString& label) : QueueCore(label), thread_(this) {
        thread_.setObjectName(DispatchQueue::threadNameFor(label));
        context_ = new QObject;
        context_->moveToThread(&thread_);
    }
    ~LoopCore() override { joinThread(); }

    void start() { thread_.start(); }
    QThread* thread() { return &thread_; }
    QObject* context() { return context_; }

    void threadMain() {
        enterThread();
        thread_.execLoop();
        // Stopping ran every pending job; what is left belongs to the thread and dies on it.
        QObject* context = nullptr;
        {
            std::lock_guard lock(mutex_);
            contextAlive_ = false;
            context = context_;
        }
        delete context;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        leaveThread();
    }

private:
    void wakeLocked() override {
        if (!contextAlive_)
            return;
        if (stoppingLocked()) {
            // Queued behind every drain already posted: runs what is left, then ends the loop.
            QMetaObject::invokeMethod(
                context_,
                [this] {
                    while (runNext(UINT64_MAX)) {
                    }
                    QThread::currentThread()->quit();
                },
                Qt::QueuedConnection);
            return;
        }
        if (drainScheduled_)
            return;
        drainScheduled_ = true;
        QMetaObject::invokeMethod(
            context_, [this] { drain(); }, Qt::QueuedConnection);
    }

    void joinThread() override {
        std::lock_guard lock(joinMutex_);
        thread_.wait();
    }

    // One batch: the jobs queued when it began; later ones wait for the next, behind the
    // thread's own events. Re-entrant: a job's nested event loop drains on in order.
    void drain() {
        std::uint64_t limit = 0;
        {
            std::lock_guard lock(mutex_);
            drainScheduled_ = false;
            limit = postedCountLocked();
        }
        while (runNext(limit)) {
        }
        std::lock_guard lock(mutex_);
        if (postedCountLocked() > limit && !stoppingLocked())
            wakeLocked();
    }

    std::mutex joinMutex_;
    QObject* context_ = nullptr;
    bool contextAlive_ = true;
    bool drainScheduled_ = false;
    LoopThread thread_;
};

void LoopThread::run() {
    core_->threadMain();
}

} // namespace detail_EventLoopQueue

std::shared_ptr<EventLoopQueue> EventLoopQueue::create(const QString& label) {
    return std::shared_ptr<EventLoopQueue>(new EventLoopQueue(label));
}

EventLoopQueue::EventLoopQueue(const QString& label) {
    auto core = std::make_shared<detail_EventLoopQueue::LoopCore>(label);
    core->start();
    QueueCore::add(core);
    core_ = std::move(core);
}

EventLoopQueue::~EventLoopQueue() {
    QueueCore::release(std::move(core_));
}

void EventLoopQueue::post(Job job) {
    core_->enqueue(std::move(job));
}

bool EventLoopQueue::isCurrent() const {
    return core_->isCurrent();
}

QThread* EventLoopQueue::thread() const {
    return static_cast<detail_EventLoopQueue::LoopCore*>(core_.get())->thread();
}

QObject* EventLoopQueue::context() const {
    return static_cast<detail_EventLoopQueue::LoopCore*>(core_.get())->context();
}

} // namespace zv
