#pragma once
// co_await callResult<R>(start): starts a call of the API client that reports through a completion
// and resumes the task with its result on the main thread; empty when the task was cancelled.
// A cancelled or abandoned await aborts the call through its handle.
//
//   auto start = [client, token](std::function<void(APIResult<X>)> done) {
//       return client->fetchX(token, std::move(done));
//   };
//   const auto answer = co_await callResult<APIResult<X>>(start);

#include "foundation/Task.h"
#include "networking/APIClient.h"

#include <functional>
#include <memory>
#include <optional>

namespace zv {

template <class R> class [[nodiscard]] CallAwaiter {
public:
    using Start = std::function<CallHandle(std::function<void(R)>)>;
    explicit CallAwaiter(Start start) : start_(std::move(start)) {}
    bool await_ready() const noexcept { return false; }
    template <class P> bool await_suspend(std::coroutine_handle<P> h) {
        auto scope = detail_Task::scopeOf(h);
        if (!scope || scope->cancelled || !start_)
            return false;
        auto node = handle_.node;
        node->suspend(h, scope);
        std::weak_ptr<detail_Task::Await<R>> weak = node;
        CallHandle abort = start_([weak](R value) {
            auto n = weak.lock();
            if (!n || n->settled || n->gone)
                return;
            n->answer.emplace(std::move(value));
            n->settle(false);
        });
        if (!node->settled && !node->gone && abort)
            node->teardown = std::move(abort);
        return true;
    }
    std::optional<R> await_resume() { return std::move(handle_.node->answer); }

private:
    Start start_;
    detail_Task::NodeHandle<R> handle_;
};

template <class R> CallAwaiter<R> callResult(typename CallAwaiter<R>::Start start) {
    return CallAwaiter<R>(std::move(start));
}

} // namespace zv
