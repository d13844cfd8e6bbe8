#pragma once
// A named serial queue on a thread of its own, labelled like "at.qelto.zelvan.zodi.diag-io".
// A plain thread without a Qt event loop; see EventLoopQueue for a thread that hosts QObjects.

#include "base/Clock.h"
#include "foundation/Cancellable.h"
#include "foundation/Executor.h"
#include "foundation/QueueCore.h"

#include <QString>

#include <memory>
#include <optional>
#include <type_traits>

namespace zv {

class DispatchQueue final : public Executor {
public:
    using State = QueueCore::State;

    // Queues are shared: timers hold them weakly. Dropping the last reference stops the queue
    // after its pending jobs; that is safe anywhere, inside one of the queue's own jobs too.
    static std::shared_ptr<DispatchQueue> create(const QString& label);
    ~DispatchQueue() override;

    const QString& label() const { return core_->label(); }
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

    State state() const { return core_->state(); }

    // Stops every queue (EventLoopQueues too) after its pending jobs ran and waits for their
    // threads. Call before the application object dies.
    static void shutdownAll();

private:
    explicit DispatchQueue(const QString& label);
    bool runSync(Job job);

    std::shared_ptr<QueueCore> core_;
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
