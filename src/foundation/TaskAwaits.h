#pragma once
// Two awaits beside those of foundation/Task.h: a pause on the continuous clock (a machine asleep
// through it has waited), and the answer of an operation that reports through a completion
// callback.

#include "foundation/Task.h"

#include <functional>
#include <optional>

namespace zv {

// co_await continuousSleep(d): true once `d` passed on the continuous clock, false when cancelled.
class [[nodiscard]] ContinuousSleepAwaiter {
public:
    explicit ContinuousSleepAwaiter(Duration delay) : delay_(delay) {}
    bool await_ready() const noexcept { return false; }
    template <class P> bool await_suspend(std::coroutine_handle<P> h) {
        auto scope = detail_Task::scopeOf(h);
        if (!scope || scope->cancelled)
            return false;
        auto node = handle_.node;
        node->suspend(h, scope);
        std::weak_ptr<detail_Task::Await<std::monostate>> weak = node;
        const Cancellable timer = Scheduler::current().after(
            MainQueue::instance(), delay_,
            [weak] {
                auto n = weak.lock();
                if (!n || n->settled || n->gone)
                    return;
                n->answer.emplace();
                n->settle(true);
            },
            TimeBase::Continuous);
        node->teardown = [timer] { timer.cancel(); };
        return true;
    }
    bool await_resume() const noexcept { return handle_.node->answer.has_value(); }

private:
    Duration delay_;
    detail_Task::NodeHandle<std::monostate> handle_;
};
inline ContinuousSleepAwaiter continuousSleep(Duration d) {
    return ContinuousSleepAwaiter(d);
}

// co_await completion<R>(start): calls start with a completion and resumes with the value it gets
// (on the main thread); empty when cancelled. A completion called late or twice is ignored.
template <class R, class Start> class [[nodiscard]] CompletionAwaiter {
public:
    explicit CompletionAwaiter(Start start) : start_(std::move(start)) {}
    bool await_ready() const noexcept { return false; }
    template <class P> bool await_suspend(std::coroutine_handle<P> h) {
        auto scope = detail_Task::scopeOf(h);
        if (!scope || scope->cancelled)
            return false;
        auto node = handle_.node;
        node->suspend(h, scope);
        std::weak_ptr<detail_Task::Await<R>> weak = node;
        start_([weak](R value) {
            auto n = weak.lock();
            if (!n || n->settled || n->gone)
                return;
            n->answer.emplace(std::move(value));
            n->settle(false);
        });
        return true;
    }
    std::optional<R> await_resume() { return std::move(handle_.node->answer); }

private:
    Start start_;
    detail_Task::NodeHandle<R> handle_;
};
template <class R, class Start> CompletionAwaiter<R, Start> completion(Start start) {
    return CompletionAwaiter<R, Start>(std::move(start));
}

} // namespace zv
