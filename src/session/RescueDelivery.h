#pragma once
// The delivery of a rescued dictation: shown in the foreground while the user waits, or moved to
// the background where its text is kept for later. The rescue side runs it; the dictation session
// only holds the one it was given, moves it to the background and cancels it.

#include "foundation/Cancellable.h"

#include <functional>

namespace zv {

class RescueDelivery {
public:
    enum class State { foreground, background, finished, cancelled };

    State state = State::foreground;
    Cancellable task;
    Cancellable timer;
    std::function<void()> onDeferred;
    std::function<void()> onCancelled;

    // Once: cancelled, onCancelled runs, the timer and the task stop, onDeferred is dropped.
    void cancel() {
        if (state == State::cancelled)
            return;
        state = State::cancelled;
        if (auto cancelled = std::exchange(onCancelled, {}))
            cancelled();
        timer.cancel();
        timer = Cancellable();
        onDeferred = {};
        task.cancel();
    }
    // From the foreground only: background, the timer stops, onDeferred runs once.
    void deferToBackground() {
        if (state != State::foreground)
            return;
        state = State::background;
        timer.cancel();
        timer = Cancellable();
        if (auto deferred = std::exchange(onDeferred, {}))
            deferred();
    }
};

} // namespace zv
