#include "foundation/Task.h"

namespace zv {

TaskScope::~TaskScope() {
    state_->alive = false;
    for (auto& s : state_->sleeps)
        s.timer.cancel();
    state_->sleeps.clear();
    const auto frames = state_->frames;
    state_->frames.clear();
    for (void* address : frames)
        std::coroutine_handle<Task::promise_type>::from_address(address).destroy();
}

void TaskScope::start(Task task) {
    auto h = std::exchange(task.handle_, nullptr);
    if (!h)
        return;
    h.promise().scope = state_;
    state_->frames.insert(h.address());
    h.resume();
}

void TaskScope::cancel() {
    state_->cancelled = true;
    auto sleeps = std::move(state_->sleeps);
    state_->sleeps.clear();
    std::weak_ptr<detail_Task::ScopeState> weak = state_;
    for (auto& s : sleeps) {
        s.timer.cancel();
        *s.result = false;
        auto handle = s.handle;
        MainQueue::instance().post([weak, handle] {
            auto state = weak.lock();
            if (state && state->alive && state->frames.contains(handle.address()))
                handle.resume();
        });
    }
}

bool SleepAwaiter::await_suspend(std::coroutine_handle<Task::promise_type> h) {
    auto state = h.promise().scope;
    if (!state || state->cancelled) {
        result = false;
        return false; // resume at once with false
    }
    std::weak_ptr<detail_Task::ScopeState> weak = state;
    std::coroutine_handle<> handle = h;
    Cancellable timer = Scheduler::current().after(MainQueue::instance(), delay, [weak, handle] {
        auto s = weak.lock();
        if (!s || !s->alive || !s->frames.contains(handle.address()))
            return;
        std::erase_if(s->sleeps, [&](const detail_Task::PendingSleep& p) { return p.handle == handle; });
        handle.resume();
    });
    state->sleeps.push_back({handle, &result, timer});
    return true;
}

} // namespace zv
