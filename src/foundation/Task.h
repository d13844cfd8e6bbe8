#pragma once
// Main-thread coroutines for async flows.
//
//   zv::Task<std::optional<Words>> Sync::fetch(QString user) {     // parameters by value
//       const bool slept = co_await zv::sleep(2s);                 // false: cancelled
//       if (!slept)
//           co_return std::nullopt;
//       std::unique_ptr<QNetworkReply> reply(network_->get(request(user)));
//       const Cancellable deadline = abortAfter(reply.get(), 10s);   // a time-out is a scheduler
//       const bool done = co_await zv::finished(reply.get());         // timer that aborts
//       deadline.cancel();
//       if (!done)                                                  // false: cancelled or gone
//           co_return std::nullopt;
//       auto job = parseJob(reply->readAll());                     // built outside the co_await
//       auto words = co_await zv::onQueue(io_, std::move(job));    // nullopt: cancelled
//       co_return words ? *words : std::nullopt;
//   }
//   zv::Task<> Sync::run() {
//       auto words = co_await fetch(user_);                        // tasks await tasks
//       auto ready = co_await zv::nextSignal(store_, &Store::ready);
//       if (ready) ...
//   }
//   scope_.start(run());                                           // a TaskScope member starts it
//
// Every awaiter answers "cancelled" the same way: false, or an empty optional. TaskScope::cancel()
// makes every pending and later await of its tasks answer so (the frames resume on the main
// queue and decide how to end). Destroying the scope frees every suspended frame without
// resuming it; timers, connections and queue jobs the awaits set up are stopped or find the
// frame gone and do nothing.
//
// Rules (GCC 12 miscompiles the alternatives; some crash at run time with SIGILL):
// - coroutine parameters by value, never references or views of the caller's data;
// - never a Task as a coroutine parameter: such a task is never resumed; pass what it needs
//   and start or await it inside;
// - no lambda coroutines;
// - no capturing lambda inside a co_await expression: build the job before, in a named
//   variable or a helper function, and pass that;
// - a co_await result goes into a named local first: never `if (!co_await …)`, never a
//   co_await inside `&&`, `||` or `?:`.
// Tasks start lazily and run on the main thread only; start them only through a TaskScope
// member of the object whose state they use, so they die with it.

#include "foundation/Executor.h"
#include "foundation/MainQueue.h"
#include "foundation/Scheduler.h"

#include <QCoreApplication>
#include <QObject>

#include <atomic>
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace zv {

template <class T = void> class Task;

namespace detail_Task {

struct AwaitBase;

struct ScopeState {
    bool cancelled = false;
    std::set<void*> frames;          // top-level frames the scope owns
    std::vector<AwaitBase*> pending; // suspended awaits of those frames and the tasks they await
};

// One suspended co_await, shared by the awaiter (in the frame) and the callbacks that may end it.
// Touched on the main thread only.
struct AwaitBase : std::enable_shared_from_this<AwaitBase> {
    std::coroutine_handle<> frame;
    std::weak_ptr<ScopeState> scope;
    bool settled = false;           // the answer is decided; a resume is posted or done
    bool gone = false;              // the awaiter died: its frame resumed past it or was destroyed
    std::function<void()> teardown; // stops the source (a timer, a connection, a queue job)

    // Registers the suspension with the scope.
    void suspend(std::coroutine_handle<> h, const std::shared_ptr<ScopeState>& s);
    // Decides the answer (set before calling, or none for "cancelled"), stops the source and
    // resumes the frame: at once when already in a main-queue job of its own, else posted.
    void settle(bool resumeInline);
    // The awaiter's end.
    void detach();
};

template <class R> struct Await : AwaitBase { std::optional<R> answer; };

// The owning handle of an awaiter's node: detaches it when the awaiter dies.
template <class R> struct NodeHandle {
    std::shared_ptr<Await<R>> node = std::make_shared<Await<R>>();
    NodeHandle() = default;
    NodeHandle(NodeHandle&& other) noexcept : node(std::move(other.node)) {}
    NodeHandle& operator=(NodeHandle&&) = delete;
    ~NodeHandle() {
        if (node)
            node->detach();
    }
};

struct PromiseBase {
    std::shared_ptr<ScopeState> scope;
    std::coroutine_handle<> continuation; // the awaiting task, or none for a started one

    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
        bool await_ready() noexcept { return false; }
        template <class P> std::coroutine_handle<> await_suspend(std::coroutine_handle<P> h) noexcept {
            PromiseBase& p = h.promise();
            if (p.continuation)
                return p.continuation;
            // A started task: it owns itself through its scope.
            if (p.scope)
                p.scope->frames.erase(h.address());
            h.destroy();
            return std::noop_coroutine();
        }
        void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void unhandled_exception() noexcept { std::terminate(); }
};

template <class T> struct Promise : PromiseBase {
    std::optional<T> value;
    Task<T> get_return_object();
    void return_value(T v) { value.emplace(std::move(v)); }
};
template <> struct Promise<void> : PromiseBase {
    Task<void> get_return_object();
    void return_void() {}
};

// The scope of the coroutine that awaits, for awaiters used outside zv::Task: none.
template <class P> std::shared_ptr<ScopeState> scopeOf(std::coroutine_handle<P> h) {
    return h.promise().scope;
}

// Runs `fn` (on a queue thread) into a box, or answers true for a void fn.
template <class F>
using QueueResult =
    std::conditional_t<std::is_void_v<std::invoke_result_t<F>>, bool, std::invoke_result_t<F>>;

// Lives with the queue job; if the job dies without running (the queue refused or stopped),
// the await answers "cancelled" instead of waiting forever.
struct QueueJobGuard {
    std::shared_ptr<AwaitBase> node;
    std::shared_ptr<std::atomic<bool>> abandoned;
    bool ran = false;
    ~QueueJobGuard();
};

template <class... A> struct SignalAnswer {
    using type = std::tuple<std::decay_t<A>...>;
    static type make(const std::decay_t<A>&... a) { return type(a...); }
};
template <class A> struct SignalAnswer<A> {
    using type = std::decay_t<A>;
    static type make(const std::decay_t<A>& a) { return a; }
};
template <> struct SignalAnswer<> {
    using type = std::monostate;
    static type make() { return {}; }
};

template <class S> struct SignalTraits;
template <class C, class... A> struct SignalTraits<void (C::*)(A...)> {
    using Class = C;
    using Answer = SignalAnswer<A...>;
};
template <class C, class... A>
struct SignalTraits<void (C::*)(A...) const> : SignalTraits<void (C::*)(A...)> {};

} // namespace detail_Task

// A main-thread coroutine yielding T. Await it from another Task, or start it in a TaskScope.
template <class T> class [[nodiscard]] Task {
public:
    using promise_type = detail_Task::Promise<T>;

    Task(Task&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;
    Task& operator=(Task&&) = delete;
    ~Task() {
        if (handle_)
            handle_.destroy(); // never started, finished, or freed with its awaiting frame
    }

    // Awaiting a task runs it now, in the awaiting task's scope.
    bool await_ready() const noexcept { return false; }
    template <class P> std::coroutine_handle<> await_suspend(std::coroutine_handle<P> awaiting) noexcept {
        handle_.promise().scope = awaiting.promise().scope;
        handle_.promise().continuation = awaiting;
        return handle_;
    }
    T await_resume() {
        if constexpr (!std::is_void_v<T>)
            return std::move(*handle_.promise().value);
    }

private:
    friend class TaskScope;
    friend struct detail_Task::Promise<T>;
    explicit Task(std::coroutine_handle<promise_type> h) : handle_(h) {}
    std::coroutine_handle<promise_type> handle_;
};

template <class T> Task<T> detail_Task::Promise<T>::get_return_object() {
    return Task<T>(std::coroutine_handle<Promise<T>>::from_promise(*this));
}
inline Task<void> detail_Task::Promise<void>::get_return_object() {
    return Task<void>(std::coroutine_handle<Promise<void>>::from_promise(*this));
}

// Owns the tasks it starts: cancel() answers their awaits "cancelled"; destroying it frees
// them. Main thread only.
class TaskScope {
public:
    TaskScope() : state_(std::make_shared<detail_Task::ScopeState>()) {}
    TaskScope(const TaskScope&) = delete;
    TaskScope& operator=(const TaskScope&) = delete;
    ~TaskScope();

    // Runs the task now, up to its first suspension; its result is dropped.
    template <class T> void start(Task<T> task) {
        auto h = std::exchange(task.handle_, nullptr);
        if (!h)
            return;
        h.promise().scope = state_;
        state_->frames.insert(h.address());
        h.resume();
    }
    // Every pending and later await of this scope's tasks answers "cancelled". Lasting.
    void cancel();
    bool isCancelled() const { return state_->cancelled; }
    // Started tasks that have not finished yet.
    std::size_t runningCount() const { return state_->frames.size(); }

private:
    std::shared_ptr<detail_Task::ScopeState> state_;
};

// co_await zv::sleep(d): true once `d` passed on the scheduler's clock, false when cancelled.
class [[nodiscard]] SleepAwaiter {
public:
    explicit SleepAwaiter(Duration delay) : delay_(delay) {}
    bool await_ready() const noexcept { return false; }
    template <class P> bool await_suspend(std::coroutine_handle<P> h) {
        return suspend(h, detail_Task::scopeOf(h));
    }
    bool await_resume() const noexcept { return handle_.node->answer.has_value(); }

private:
    bool suspend(std::coroutine_handle<> h, const std::shared_ptr<detail_Task::ScopeState>& scope);
    Duration delay_;
    detail_Task::NodeHandle<std::monostate> handle_;
};
inline SleepAwaiter sleep(Duration d) {
    return SleepAwaiter(d);
}

// co_await zv::onQueue(queue, fn): runs fn on the queue (any executor held by a shared pointer)
// and resumes on the main thread with its result; true for a void fn. Empty when cancelled
// (fn is skipped if it has not started) or when the queue refused the job.
template <class F> class [[nodiscard]] QueueAwaiter {
public:
    using Result = detail_Task::QueueResult<F>;

    QueueAwaiter(std::shared_ptr<Executor> queue, F fn) : queue_(std::move(queue)), fn_(std::move(fn)) {}
    bool await_ready() const noexcept { return false; }
    template <class P> bool await_suspend(std::coroutine_handle<P> h) {
        auto scope = detail_Task::scopeOf(h);
        if (!scope || scope->cancelled || !queue_)
            return false;
        auto node = handle_.node;
        node->suspend(h, scope);
        auto abandoned = std::make_shared<std::atomic<bool>>(false);
        node->teardown = [abandoned] { abandoned->store(true); };
        auto guard = std::make_shared<detail_Task::QueueJobGuard>();
        guard->node = node;
        guard->abandoned = abandoned;
        queue_->post([guard, fn = std::make_shared<F>(std::move(fn_))] {
            if (guard->abandoned->load())
                return;
            auto box = std::make_shared<std::optional<Result>>();
            if constexpr (std::is_void_v<std::invoke_result_t<F>>) {
                (*fn)();
                box->emplace(true);
            } else {
                box->emplace((*fn)());
            }
            guard->ran = true;
            MainQueue::instance().post(
                [node = std::static_pointer_cast<detail_Task::Await<Result>>(guard->node), box] {
                    if (node->settled || node->gone)
                        return;
                    node->answer = std::move(*box);
                    node->settle(true);
                });
        });
        return true;
    }
    std::optional<Result> await_resume() { return std::move(handle_.node->answer); }

private:
    std::shared_ptr<Executor> queue_;
    F fn_;
    detail_Task::NodeHandle<Result> handle_;
};
template <class F> QueueAwaiter<F> onQueue(std::shared_ptr<Executor> queue, F fn) {
    return QueueAwaiter<F>(std::move(queue), std::move(fn));
}

// co_await zv::nextSignal(sender, &Sender::signal): the next emission's arguments (nothing for
// a signal without arguments, the value for one, a tuple for more); empty when cancelled or
// when the sender is destroyed first. Arguments are copied; a sender on another thread
// delivers through the main event loop.
template <class Signal> class [[nodiscard]] SignalAwaiter {
    using Traits = detail_Task::SignalTraits<Signal>;
    using Answer = typename Traits::Answer::type;

public:
    SignalAwaiter(typename Traits::Class* sender, Signal signal) : sender_(sender), signal_(signal) {}
    bool await_ready() const noexcept { return false; }
    template <class P> bool await_suspend(std::coroutine_handle<P> h) {
        auto scope = detail_Task::scopeOf(h);
        auto* context = QCoreApplication::instance();
        if (!scope || scope->cancelled || !sender_ || !context)
            return false;
        auto node = handle_.node;
        node->suspend(h, scope);
        auto fired = QObject::connect(sender_, signal_, context, [node](const auto&... args) {
            if (node->settled || node->gone)
                return;
            node->answer.emplace(Traits::Answer::make(args...));
            node->settle(false);
        });
        auto died = QObject::connect(sender_, &QObject::destroyed, context, [node] {
            if (!node->settled && !node->gone)
                node->settle(false);
        });
        node->teardown = [fired, died] {
            QObject::disconnect(fired);
            QObject::disconnect(died);
        };
        return true;
    }
    auto await_resume() {
        if constexpr (std::is_same_v<Answer, std::monostate>)
            return handle_.node->answer.has_value();
        else
            return std::move(handle_.node->answer);
    }

private:
    typename Traits::Class* sender_;
    Signal signal_;
    detail_Task::NodeHandle<Answer> handle_;
};
template <class Sender, class Signal> SignalAwaiter<Signal> nextSignal(Sender* sender, Signal signal) {
    return SignalAwaiter<Signal>(sender, signal);
}

// co_await zv::finished(reply): true once the network reply has finished (at once if it has;
// its error() tells how), false when cancelled or when the reply is destroyed first. A false
// answer leaves the request running: abort or delete it. Works for QNetworkReply; the caller
// includes its header.
template <class Reply> class [[nodiscard]] ReplyAwaiter {
public:
    explicit ReplyAwaiter(Reply* reply) : reply_(reply), signal_(reply, &Reply::finished) {}
    bool await_ready() noexcept {
        ready_ = reply_ && reply_->isFinished();
        return ready_;
    }
    template <class P> bool await_suspend(std::coroutine_handle<P> h) { return signal_.await_suspend(h); }
    bool await_resume() { return ready_ || signal_.await_resume(); }

private:
    Reply* reply_;
    SignalAwaiter<decltype(&Reply::finished)> signal_;
    bool ready_ = false;
};
template <class Reply> ReplyAwaiter<Reply> finished(Reply* reply) {
    return ReplyAwaiter<Reply>(reply);
}

} // namespace zv
