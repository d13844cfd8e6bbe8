#pragma once
// The state a serial queue's thread works on, shared by DispatchQueue and EventLoopQueue.
//
// The handle a caller holds owns its core. A handle may die anywhere, its own thread included
// (a job held the owner's last reference): the thread never touches the handle, only the core,
// and a core released on its own thread is kept by the registry until that thread has ended.
// Every core is registered, so test schedulers can watch all queues for quiet.

#include "foundation/Executor.h"

#include <QString>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

namespace zv {

class QueueCore {
public:
    enum class State { Idle, Busy, Parked };

    virtual ~QueueCore();
    QueueCore(const QueueCore&) = delete;
    QueueCore& operator=(const QueueCore&) = delete;

    const QString& label() const { return label_; }
    bool isCurrent() const { return current() == this; }
    // The core whose thread is the calling thread, or nullptr.
    static QueueCore* current();

    // Appends a job. Refused (false, the job is dropped) once the queue is stopping.
    bool enqueue(Job job);

    State state() const;
    // For schedulers: the job on this queue is blocked in Scheduler::wait.
    void setParked(bool parked);

    // Registers a freshly started core.
    static void add(const std::shared_ptr<QueueCore>& core);
    // The handle's end: the queue stops after its pending jobs. Waits for the thread, except on
    // that thread itself, where the registry keeps the core until the thread has finished.
    static void release(std::shared_ptr<QueueCore> core);
    // Stops every queue after its pending jobs and waits for all their threads.
    static void shutdownAll();
    // Every core whose thread may still run jobs, released ones included.
    static std::vector<std::shared_ptr<QueueCore>> all();
    // Bumped on every post, finished job and parking change; lets a watcher tell quiet from a race.
    static std::uint64_t activityCounter();

protected:
    explicit QueueCore(const QString& label);

    // A job was queued or a stop requested. Called with mutex_ held.
    virtual void wakeLocked() = 0;
    // Waits until the thread has ended. Never called on that thread.
    virtual void joinThread() = 0;

    // On the queue's thread.
    void enterThread();
    void leaveThread();
    // Blocks until a job is queued (true) or the queue stopped with nothing left (false).
    bool waitForJob();
    // Runs the next job if it was queued before `limit` jobs had been posted. False if none.
    bool runNext(std::uint64_t limit);
    std::uint64_t postedCountLocked() const { return posted_; }
    bool stoppingLocked() const { return stopping_; }

    mutable std::mutex mutex_;
    std::condition_variable condition_;

private:
    void requestStop();
    bool finished() const;

    QString label_;
    std::deque<Job> jobs_;
    std::uint64_t posted_ = 0;
    int running_ = 0; // jobs on the stack (more than one inside a nested event loop)
    bool parked_ = false;
    bool stopping_ = false;
    bool finished_ = false;
};

} // namespace zv
