#include "foundation/Task.h"

#include <algorithm>

namespace zv {

namespace detail_Task {

void AwaitBase::suspend(std::coroutine_handle<> h, const std::shared_ptr<ScopeState>& s) {
    frame = h;
    scope = s;
    s->pending.push_back(this);
}

void AwaitBase::settle(bool resumeInline) {
    if (settled || gone)
        return;
    settled = true;
    if (auto stop = std::exchange(teardown, nullptr))
        stop();
    if (auto s = scope.lock())
        std::erase(s->pending, this);
    if (resumeInline) {
        frame.resume(); // may end the awaiter; nothing of it is touched after
        return;
    }
    MainQueue::instance().post([self = shared_from_this()] {
        if (!self->gone)
            self->frame.resume();
    });
}

void AwaitBase::detach() {
    gone = true;
    if (auto stop = std::exchange(teardown, nullptr))
        stop();
    if (auto s = scope.lock())
        std::erase(s->pending, this);
}

QueueJobGuard::~QueueJobGuard() {
    if (ran || !node)
        return;
    // The job died unrun (the queue refused it, or the await was abandoned): answer "cancelled".
    MainQueue::instance().post([node = std::move(node)] {
        if (!node->settled && !node->gone)
            node->settle(true);
    });
}

} // namespace detail_Task

TaskScope::~TaskScope() {
    state_->cancelled = true;
    // Stop every source first, so nothing fires while frames go.
    for (auto* a : std::vector(state_->pending))
        if (auto stop = std::exchange(a->teardown, nullptr))
            stop();
    const auto frames = std::exchange(state_->frames, {});
    for (void* address : frames)
        std::coroutine_handle<>::from_address(address).destroy();
}

void TaskScope::cancel() {
    state_->cancelled = true;
    for (auto* a : std::vector(state_->pending))
        a->settle(false);
}

bool SleepAwaiter::suspend(std::coroutine_handle<> h, const std::shared_ptr<detail_Task::ScopeState>& scope) {
    if (!scope || scope->cancelled)
        return false; // resume at once, answering false
    auto node = handle_.node;
    node->suspend(h, scope);
    std::weak_ptr<detail_Task::Await<std::monostate>> weak = node;
    Cancellable timer = Scheduler::current().after(MainQueue::instance(), delay_, [weak] {
        auto n = weak.lock();
        if (!n || n->settled || n->gone)
            return;
        n->answer.emplace();
        n->settle(true);
    });
    node->teardown = [timer] { timer.cancel(); };
    return true;
}

} // namespace zv
