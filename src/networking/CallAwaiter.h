#pragma once
// co_await callResult<R>(start): starts a call of the API client that reports through a completion
// and resumes the task with its result on the main thread; empty when the task was cancelled.
// A cancelled or abandoned await aborts the call through its handle.
//
//   auto start = [client, token](Completion<X> done) { return client->fetchX(token, std::move(done)); };
//   const auto answer = co_await callResult<APIResult<X>>(start);

#include "foundation/Task.h"
#include "networking/APIClient.h"

#include <memory>
#include <optional>

namespace zv {

// `Start` is called once with the completion and answers the call's handle.
template <class R, class Start> class [[nodiscard]] CallAwaiter {
public:
    explicit CallAwaiter(Start start) : start_(std::move(start)) {}
    bool await_ready() const noexcept { return false; }
    template <class P> bool await_suspend(std::coroutine_handle<P> h) {
        auto scope = detail_Task::scopeOf(h);
        if (!scope || scope->cancelled)
            return false;
        auto node = handle_.node;
        node->suspend(h, scope);
        std::weak_ptr<detail_Task::Await<R>> weak = node;
        const CallHandle call = start_([weak](R value) {
            auto n = weak.lock();
            if (!n || n->settled || n->gone)
                return;
            n->answer.emplace(std::move(value));
            n->settle(false);
        });
        if (!node->settled && !node->gone)
            node->teardown = [call] { call.abort(); };
        return true;
    }
    std::optional<R> await_resume() { return std::move(handle_.node->answer); }

private:
    Start start_;
    detail_Task::NodeHandle<R> handle_;
};

template <class R, class Start> CallAwaiter<R, Start> callResult(Start start) {
    return CallAwaiter<R, Start>(std::move(start));
}

} // namespace zv
