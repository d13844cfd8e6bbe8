#include "foundation/DispatchQueue.h"

#include "foundation/Latch.h"
#include "foundation/Log.h"
#include "foundation/Scheduler.h"

#include <pthread.h>
#include <thread>
#include <unistd.h>

namespace zv {

namespace detail_DispatchQueue {
// The thread runs on the core alone, never on the handle, so the handle may die in a job.
// It starts with the first job: a queue that is never used costs no thread, and creating the
// many queues of a start does not wait for as many threads.
class ThreadCore final : public QueueCore {
public:
    explicit ThreadCore(const QString& label) : QueueCore(label) {}
    ~ThreadCore() override { joinThread(); }

private:
    void wakeLocked() override {
        // A stop before the first job has no thread to end.
        if (!started_ && !stoppingLocked()) {
            started_ = true;
            thread_ = std::thread([this] { run(); });
            const QByteArray name = DispatchQueue::threadNameFor(label()).toUtf8();
            ::pthread_setname_np(thread_.native_handle(), name.constData());
        }
        condition_.notify_one();
    }
    void joinThread() override {
        std::lock_guard lock(joinMutex_);
        {
            // Sees the thread a job started; none starts once the queue is stopping.
            std::lock_guard started(mutex_);
            if (!started_)
                return;
        }
        if (thread_.joinable())
            thread_.join();
    }
    void run() {
        enterThread();
        while (waitForJob())
            runNext(UINT64_MAX);
        leaveThread();
    }

    std::mutex joinMutex_;
    std::thread thread_;
    bool started_ = false; // guarded by mutex_
};
} // namespace detail_DispatchQueue

std::shared_ptr<DispatchQueue> DispatchQueue::create(const QString& label) {
    return std::shared_ptr<DispatchQueue>(new DispatchQueue(label));
}

DispatchQueue::DispatchQueue(const QString& label) {
    auto core = std::make_shared<detail_DispatchQueue::ThreadCore>(label);
    QueueCore::add(core);
    core_ = std::move(core);
}

DispatchQueue::~DispatchQueue() {
    QueueCore::release(std::move(core_));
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
    core_->enqueue(std::move(job));
}

bool DispatchQueue::isCurrent() const {
    return core_->isCurrent();
}

Cancellable DispatchQueue::asyncAfter(Duration delay, Job job) {
    return Scheduler::current().after(*this, delay, std::move(job));
}

bool DispatchQueue::runSync(Job job) {
    if (isCurrent()) {
        qCCritical(lcQueue).noquote() << "sync auf die eigene Warteschlange abgelehnt:" << label();
        return false;
    }
    auto latch = std::make_shared<Latch>();
    auto ran = std::make_shared<std::atomic<bool>>(false);
    // The job runs before the caller returns (pending jobs always run, even when stopping), so
    // it may refer to the caller's `job`.
    if (!core_->enqueue([latch, ran, &job] {
            job();
            ran->store(true);
            latch->countDown();
        }))
        return false;
    // A synchronous call is not a time-out: it waits for the job however long it takes.
    std::unique_lock lock(latch->mutex());
    latch->condition().wait(lock, [&] { return latch->isReleasedLocked(); });
    return ran->load();
}

void DispatchQueue::shutdownAll() {
    QueueCore::shutdownAll();
}

} // namespace zv
