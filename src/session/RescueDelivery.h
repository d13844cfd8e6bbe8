#pragma once
// The delivery of a rescued dictation: shown in the foreground while the user waits, or moved to
// the background where its text is kept for later. The rescue side runs it; the dictation session
// only holds the one it was given, moves it to the background and cancels it.
//
// Main thread only. The rescue work runs in the delivery's own task scope, so that cancelling one
// delivery answers every await of its work "cancelled" without touching other rescues.

#include "foundation/Cancellable.h"
#include "foundation/MainQueue.h"
#include "foundation/Task.h"

#include <QObject>

#include <functional>
#include <memory>
#include <utility>

namespace zv {

class RescueDelivery : public QObject {
    Q_OBJECT

public:
    enum class State { foreground, background, finished, cancelled };

    State state = State::foreground;
    // The scope running the rescue work and then the delivery; none before start and after the end.
    std::shared_ptr<TaskScope> task;
    // Moves the delivery to the background when the foreground budget runs out.
    Cancellable timer;

    // Once: cancelled, `cancelled` is emitted, the timer and the task stop, and the followers are
    // let go. A delivery that already finished keeps its state and only stops its task: its
    // handler ran, and reporting a cancellation after that would end the dictation twice.
    void cancel() {
        if (state == State::cancelled)
            return;
        if (state == State::finished) {
            if (task)
                task->cancel();
            return;
        }
        state = State::cancelled;
        Q_EMIT cancelled();
        // Nobody hears of this delivery again; what its followers hold goes now.
        disconnect();
        timer.cancel();
        timer = Cancellable();
        if (task)
            task->cancel();
    }
    // From the foreground only: background, the timer stops, `deferred` is emitted once.
    void deferToBackground() {
        if (state != State::foreground)
            return;
        state = State::background;
        timer.cancel();
        timer = Cancellable();
        Q_EMIT deferred();
        disconnect(this, &RescueDelivery::deferred, nullptr, nullptr);
    }

    // Runs `work`, then hands its result to `foreground` (the user still waits) or awaits
    // `background` (the delivery was deferred), unless it was cancelled; `closing` runs last in
    // every case. Started once.
    template <class R>
    static void start(std::shared_ptr<RescueDelivery> delivery, std::function<Task<R>()> work,
                      std::function<void(R)> foreground, std::function<Task<>(R)> background,
                      std::function<void()> closing) {
        delivery->task = std::make_shared<TaskScope>();
        auto scope = delivery->task;
        scope->start(run<R>(std::move(delivery), std::move(work), std::move(foreground),
                            std::move(background), std::move(closing)));
    }

Q_SIGNALS:
    // The foreground budget ran out: the result will be delivered in the background.
    void deferred();
    // The delivery was cancelled before it finished.
    void cancelled();

private:
    bool taskCancelled() const { return task && task->isCancelled(); }

    template <class R>
    static Task<> run(std::shared_ptr<RescueDelivery> self, std::function<Task<R>()> work,
                      std::function<void(R)> foreground, std::function<Task<>(R)> background,
                      std::function<void()> closing) {
        R result = co_await work();
        if (!self->taskCancelled() && self->state != State::cancelled) {
            self->timer.cancel();
            self->timer = Cancellable();
            const State was = std::exchange(self->state, State::finished);
            if (was == State::background) {
                if (background) {
                    Task<> handler = background(std::move(result));
                    co_await handler;
                }
            } else if (foreground) {
                foreground(std::move(result));
            }
        }
        self->timer.cancel();
        self->timer = Cancellable();
        // Whatever happens to it from now on, nobody hears of it.
        self->disconnect();
        // This frame still runs inside the scope: let it go only after the frame has ended.
        if (auto scope = std::exchange(self->task, nullptr))
            MainQueue::instance().post([scope] {});
        if (closing)
            closing();
    }
};

} // namespace zv
