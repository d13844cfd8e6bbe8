#pragma once
// The maximum duration of a dictation: its end five minutes after the recording started, with a
// warning a minute before. A dictation whose stream was detached keeps the deadline its first
// arming fixed, counted from the start of the recording. Owns the two timers and that deadline;
// stops the dictation through the start (StartSteps) and tells the user through the notice seam.

#include "base/Clock.h"
#include "controller/ControllerPart.h"
#include "foundation/Cancellable.h"

#include <optional>

namespace zv {

class StartSteps;

class MaxDurationLimit : public ControllerPart {
public:
    MaxDurationLimit(const ControllerContext& context, CurrentDictation& current, StartSteps& start);
    ~MaxDurationLimit() override;

    // The recording phase began: the end and the warning run (or the detached deadline holds).
    void start();
    // The stream was detached: only the end runs, at the deadline its first arming fixed.
    void armDetached();
    // The timers stop; the detached deadline stays.
    void invalidate();
    // A new dictation starts its own limit.
    void forgetDeadline() { state_.detachedDeadline.reset(); }

private:
    // Stops the dictation that reached its limit and tells the user.
    void endAtLimit(int limitSeconds);
    void warnBeforeLimit();

    StartSteps& start_;
    struct State {
        std::optional<WallTime> detachedDeadline;
        std::optional<Cancellable> endTimer;
        std::optional<Cancellable> warnTimer;
    };
    State state_;
    template <class Part> friend auto& test::stateOf(Part& part);
};

} // namespace zv
