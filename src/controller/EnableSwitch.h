#pragma once
// Switching dictation on and off. Enabled: the front application's context is prewarmed, the
// permission watch, the audio warm-up, the key tap's health check, the crash recovery and the
// network watch start. Disabled: everything that could still act on the user's fields is torn
// down, in order: forced modes and chords, rescue and recovery work, the key tap and its watches,
// the own panels and prompts, learning, field navigation, text modules and live deliveries, the
// assistant, a running dictation (an expired sign-in keeps its recording), tones, agent capture,
// other programs' audio and the maximum duration. The rule: enabled while someone is signed in and
// onboarding is complete (or its practice unlocked dictation). Owns no state beyond the current
// dictation's `enabled`; calls the parts it tears down; asks the controller (SwitchHost) for the
// published state.

#include "controller/ControllerPart.h"
#include "controller/ControllerSteps.h"

namespace zv {

class AgentVoiceCapture;
class DictationDelivery;
class DictationSounds;
class LifecycleWatches;
class LiveDictationDriver;
class MaxDurationLimit;
class RecoveryOffers;
class RescueFlow;

// What the switch asks of the controller.
class SwitchHost {
public:
    virtual ~SwitchHost() = default;
    // The controller is wired to its stores; before that an enable is only remembered.
    virtual bool configured() const = 0;
    virtual void publishState() = 0;
    virtual void hideLivePill() = 0;
    virtual void setNeedsAccessibility(bool value) = 0;
    // The feedback prompt starts counting afresh.
    virtual void resetFeedbackPrompt() = 0;
};

// The parts the switch starts and tears down.
struct SwitchTargets {
    LifecycleWatches& watches;
    DictationSounds& sounds;
    RecoveryOffers& recovery;
    RescueFlow& rescue;
    DictationDelivery& delivery;
    LiveDictationDriver& live;
    AgentVoiceCapture& agentCapture;
    MaxDurationLimit& maxDuration;
};

class EnableSwitch : public ControllerPart {
public:
    EnableSwitch(const ControllerContext& context, CurrentDictation& current, const ControllerSteps& steps,
                 SwitchTargets targets, SwitchHost& host);

    void enable();
    void disable();
    void applyEnableRule();

private:
    const ControllerSteps& steps_;
    SwitchTargets targets_;
    SwitchHost& host_;
};

} // namespace zv
