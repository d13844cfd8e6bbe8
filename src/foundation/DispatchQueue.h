#pragma once
// A named serial queue on a thread of its own, labelled like "at.qelto.zelvan.zodi.diag-io".

#include "base/Clock.h"
#include "foundation/Cancellable.h"
#include "foundation/Executor.h"

#include <QString>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <type_traits>
#include <vector>

namespace zv {

class DispatchQueue final : public Executor {
public:
    enum class State { Idle, Busy, Parked };

    // Queues are shared: timers hold them weakly.
    static std::shared_ptr<DispatchQueue> create(const QString& label);
    ~DispatchQueue() override;

    const QString& label() const { return label_; }
    // The thread name: the label's last dotted component, cut to the OS's 15 characters.
    static QString threadNameFor(const QString& label);

    void post(Job job) override;
    bool isCurrent() const override;

    void async(Job job) { post(std::move(job)); }
    Cancellable asyncAfter(Duration delay, Job job);

    // Runs `fn` on the queue and waits for its result. Refused (nullopt, logged) when called
    // from this queue itself, which would otherwise deadlock, or after shutdown.
    template <class F>
    auto sync(F fn) -> std::optional<
        std::conditional_t<std::is_void_v<std::invoke_result_t<F>>, bool, std::invoke_result_t<F>>>;

    // The queue whose job runs on this thread, or nullptr.
    static DispatchQueue* currentQueue();

    State state() const;
    // For schedulers: the job on this queue is blocked in Scheduler::wait.
    void setParked(bool parked);

    // Stops every queue after its pending jobs ran. Call before the application object dies.
    static void shutdownAll();
    // All live queues (for test schedulers that wait for quiet).
    static std::vector<std::shared_ptr<DispatchQueue>> allQueues();
    // Bumped on every post and every finished job; lets a watcher tell quiet from a race.
    static std::uint64_t activityCounter();

private:
    explicit DispatchQueue(const QString& label);
    void run();
    bool runSync(Job job);
    void shutdown();

    QString label_;
    mutable std::mutex mutex_;
    std::condition_variable condition_;
    std::deque<Job> jobs_;
    bool running_ = false;
    bool parked_ = false;
    bool stopping_ = false;
    std::thread thread_;
    std::thread::id threadId_;
};

template <class F>
auto DispatchQueue::sync(F fn) -> std::optional<
    std::conditional_t<std::is_void_v<std::invoke_result_t<F>>, bool, std::invoke_result_t<F>>> {
    using R = std::invoke_result_t<F>;
    using Out = std::conditional_t<std::is_void_v<R>, bool, R>;
    std::optional<Out> result;
    const bool ran = runSync([&] {
        if constexpr (std::is_void_v<R>) {
            fn();
            result = true;
        } else {
            result = fn();
        }
    });
    if (!ran)
        return std::nullopt;
    return result;
}

} // namespace zv
