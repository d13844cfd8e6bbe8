#pragma once
// A count-down latch. Waiting on it goes through Scheduler::wait so tests can run it on virtual time.

#include <condition_variable>
#include <cstddef>
#include <mutex>

namespace zv {

class Latch {
public:
    explicit Latch(std::size_t count = 1) : count_(count) {}
    Latch(const Latch&) = delete;
    Latch& operator=(const Latch&) = delete;

    void countDown();
    bool isReleased() const;

    // For schedulers only: the lock and condition the latch signals on. A scheduler may also
    // notify it to wake a waiter whose budget ran out.
    std::mutex& mutex() const { return mutex_; }
    std::condition_variable& condition() const { return condition_; }
    bool isReleasedLocked() const { return count_ == 0; }
    // For schedulers only: the queue parked on this latch, marked busy again the moment the
    // latch is released, so a watcher never mistakes a waking queue for a quiet one.
    void setParkedQueueLocked(class QueueCore* queue) { parkedQueue_ = queue; }

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable condition_;
    std::size_t count_;
    class QueueCore* parkedQueue_ = nullptr;
};

} // namespace zv
