#pragma once
// Main-thread coroutines.
//
//   zv::Task Foo::poll(int tries) {              // parameters by value
//       if (!co_await zv::sleep(1s)) co_return;  // false: the scope was cancelled
//       auto r = co_await zv::onQueue(queue_, fn); // runs fn on the queue, resumes on main
//   }
//   scope_.start(poll(3));                        // only a TaskScope member starts tasks
//
// Destroying the scope frees every suspended frame without resuming it; a timer or queue job
// that finishes later finds the scope gone and does nothing.

#include "foundation/DispatchQueue.h"
#include "foundation/MainQueue.h"
#include "foundation/Scheduler.h"

#include <coroutine>
#include <memory>
#include <optional>
#include <set>
#include <type_traits>

namespace zv {

namespace detail_Task {
struct ScopeState;
struct PendingSleep {
    std::coroutine_handle<> handle;
    bool* result;
    Cancellable timer;
};
struct ScopeState {
    bool alive = true;
    bool cancelled = false;
    std::set<void*> frames; // coroutine frame addresses owned by the scope
    std::vector<PendingSleep> sleeps;
};
} // namespace detail_Task

class Task {
public:
    struct promise_type {
        std::shared_ptr<detail_Task::ScopeState> scope;

        Task get_return_object() { return Task{std::coroutine_handle<promise_type>::from_promise(*this)}; }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            void await_suspend(std::coroutine_handle<promise_type> h) noexcept {
                if (auto& s = h.promise().scope)
                    s->frames.erase(h.address());
                h.destroy();
            }
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };

    Task(Task&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
    Task(const Task&) = delete;
    ~Task() {
        if (handle_)
            handle_.destroy(); // never started
    }

private:
    friend class TaskScope;
    explicit Task(std::coroutine_handle<promise_type> h) : handle_(h) {}
    std::coroutine_handle<promise_type> handle_;
};

class TaskScope {
public:
    TaskScope() : state_(std::make_shared<detail_Task::ScopeState>()) {}
    TaskScope(const TaskScope&) = delete;
    TaskScope& operator=(const TaskScope&) = delete;
    ~TaskScope();

    // Starts the task at once on the calling (main) thread.
    void start(Task task);
    // Every pending and future sleep answers false; the tasks decide how to end.
    void cancel();
    bool isCancelled() const { return state_->cancelled; }
    std::size_t runningCount() const { return state_->frames.size(); }

private:
    std::shared_ptr<detail_Task::ScopeState> state_;
};

// co_await zv::sleep(d): true after `d` on the scheduler's clock, false when cancelled.
struct SleepAwaiter {
    Duration delay;
    bool result = true;

    bool await_ready() const noexcept { return false; }
    bool await_suspend(std::coroutine_handle<Task::promise_type> h);
    bool await_resume() const noexcept { return result; }
};
inline SleepAwaiter sleep(Duration d) {
    return SleepAwaiter{d};
}

// co_await zv::onQueue(queue, fn): runs fn on the queue; resumes on the main thread with its result
// (true for a void fn).
template <class F> struct QueueAwaiter {
    using R = std::invoke_result_t<F>;
    using Out = std::conditional_t<std::is_void_v<R>, bool, R>;
    std::shared_ptr<Executor> queue;
    F fn;
    std::optional<Out> result;

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Task::promise_type> h) {
        std::weak_ptr<detail_Task::ScopeState> weak = h.promise().scope;
        queue->post([weak, h, this, fn = std::move(fn)]() mutable {
            std::optional<Out> value;
            if constexpr (std::is_void_v<R>) {
                fn();
                value = true;
            } else {
                value = fn();
            }
            MainQueue::instance().post([weak, h, this, value = std::move(value)]() mutable {
                auto s = weak.lock();
                if (!s || !s->alive || !s->frames.contains(h.address()))
                    return;
                result = std::move(value);
                h.resume();
            });
        });
    }
    Out await_resume() { return std::move(*result); }
};

template <class F> QueueAwaiter<F> onQueue(std::shared_ptr<DispatchQueue> queue, F fn) {
    return QueueAwaiter<F>{std::move(queue), std::move(fn), std::nullopt};
}

} // namespace zv
