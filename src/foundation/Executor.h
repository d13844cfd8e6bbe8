#pragma once
// Where a job runs: the main thread or one of the named serial queues.

#include <functional>
#include <memory>

namespace zv {

using Job = std::function<void()>;

struct Executor : std::enable_shared_from_this<Executor> {
    virtual ~Executor() = default;
    // Enqueues `job`; never runs it inline. Safe from any thread.
    virtual void post(Job job) = 0;
    // True on the thread (or while running a job) of this executor.
    virtual bool isCurrent() const = 0;
};

} // namespace zv
