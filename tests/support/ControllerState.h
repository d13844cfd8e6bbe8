#pragma once
// The dictation pipeline's and its parts' private state, for tests that arrange or inspect it
// directly, and the current dictation the parts share.

#include "controller/DictationPipeline.h"
#include "support/DictationRunWrites.h"

namespace zv::test {

template <class Part> auto& stateOf(Part& part) {
    return part.state_;
}

// The controller's parts, which only the controller itself hands work to, for tests that drive
// or inspect one part directly.
// The triggers, the admission, the start, the stop, the switch and the maximum duration.
inline AdmissionStage& admission(const DictationPipeline& controller) {
    return *stateOf(controller).admission;
}
// The delivery stage's parts.
inline auto& deliveryParts(const DictationPipeline& controller) {
    return stateOf(*stateOf(controller).deliveryStage);
}
inline FieldAnchoring& anchoring(const DictationPipeline& controller) {
    return *deliveryParts(controller).anchoring;
}
inline DictationResults& results(const DictationPipeline& controller) {
    return *stateOf(controller).results;
}
inline DictationDelivery& delivery(const DictationPipeline& controller) {
    return *deliveryParts(controller).delivery;
}
inline LiveDictationDriver& liveDriver(const DictationPipeline& controller) {
    return *deliveryParts(controller).live;
}
inline LifecycleWatches& watches(const DictationPipeline& controller) {
    return *stateOf(controller).watches;
}
inline DictationSounds& sounds(const DictationPipeline& controller) {
    return *stateOf(controller).sounds;
}
// The admission's own state: the keys and the trigger of the running dictation, its chords.
inline auto& admissionState(const DictationPipeline& controller) {
    return stateOf(admission(controller));
}
// The maximum duration's timers and the deadline a detached stream keeps.
inline auto& maxDurationState(const DictationPipeline& controller) {
    return stateOf(admission(controller)).maxDuration;
}
inline AgentVoiceCapture& agentCapture(const DictationPipeline& controller) {
    return *stateOf(controller).agentCapture;
}
inline LiveDeliverySetUp& liveSetUp(const DictationPipeline& controller) {
    return *deliveryParts(controller).liveSetUp;
}
inline CaptureProblems& captureProblems(const DictationPipeline& controller) {
    return *stateOf(controller).captureProblems;
}

inline DictationRun& current(DictationPipeline& controller) {
    return stateOf(controller).current;
}

// The return-hold window the controller owns.
inline ReturnHoldWindow& returnHold(DictationPipeline& controller) {
    return *deliveryParts(controller).returnHold;
}

// The stores and collaborators the controller reaches, to change one of them.
inline ControllerLinks& links(DictationPipeline& controller) {
    return stateOf(stateOf(controller).context).links;
}

// The recovery list the controller owns.
inline RecoveryOffers& recoveryOffers(DictationPipeline& controller) {
    return *stateOf(controller).recovery;
}

// The rescue the controller owns, and its state.
inline RescueFlow& rescueFlow(DictationPipeline& controller) {
    return *stateOf(controller).rescue;
}
inline auto& rescueState(DictationPipeline& controller) {
    return stateOf(rescueFlow(controller));
}

// The anchoring's state: the anchor, its steps and the web deliveries it waits for.
inline auto& anchoringState(DictationPipeline& controller) {
    return stateOf(anchoring(controller));
}

// The delivery's state: open paste outcomes, the rescue start target, the deferred fallback.
inline auto& deliveryState(DictationPipeline& controller) {
    return stateOf(delivery(controller));
}

// The live driver's state: the live coordinators, the barrier queue and the pending decisions.
inline auto& liveState(DictationPipeline& controller) {
    return stateOf(liveDriver(controller));
}

// The network monitor's last report as the controller holds it.
inline std::optional<bool>& network(DictationPipeline& controller) {
    return stateOf(controller).networkAvailable;
}

// The admission's assistant and translation chords.
inline auto& chordState(DictationPipeline& controller) {
    return stateOf(admission(controller)).chords;
}

// What the controller's concerns ask of one another.
inline ControllerSteps& steps(DictationPipeline& controller) {
    return stateOf(controller).steps;
}

// Stands in for the steps one concern asks of another: a set hook answers in place of the
// controller's own step, an unset one leaves it to the controller. Installed for its own lifetime;
// it has to outlive the controller's last use of a step.
struct StepSpies final : RecoveryListSteps, LiveDeliverySteps, RefusalSteps, RescueSteps, LifecycleSteps {
    struct On {
        std::function<void(const PendingPartialCard&)> reportIncompleteRecording;
        std::function<std::vector<std::uint64_t>()> deliveringCoordinatorSerials;
        std::function<void()> cancelEpochDecisions;
        std::function<void()> playRefusalTone;
        std::function<void()> reportAccessibilityMissing;
        std::function<bool()> wantsEnabled;
    } on;

    void install(DictationPipeline& controller) {
        own = steps(controller);
        steps(controller) = {this, this, this, this, this, own.start, own.anchoring, own.deliveryState};
    }

    void reportIncompleteRecording(const PendingPartialCard& card) override {
        on.reportIncompleteRecording ? on.reportIncompleteRecording(card)
                                     : own.recovery->reportIncompleteRecording(card);
    }
    std::vector<std::uint64_t> deliveringCoordinatorSerials() override {
        return on.deliveringCoordinatorSerials ? on.deliveringCoordinatorSerials()
                                               : own.live->deliveringCoordinatorSerials();
    }
    void cancelEpochDecisions() override {
        on.cancelEpochDecisions ? on.cancelEpochDecisions() : own.live->cancelEpochDecisions();
    }
    void playRefusalTone() override {
        on.playRefusalTone ? on.playRefusalTone() : own.refusals->playRefusalTone();
    }
    void reportAccessibilityMissing() override {
        on.reportAccessibilityMissing ? on.reportAccessibilityMissing()
                                      : own.refusals->reportAccessibilityMissing();
    }
    bool rescueHolds(const QString& url) const override { return own.rescue->rescueHolds(url); }
    bool rescueRunning() const override { return own.rescue->rescueRunning(); }
    bool recordingHasGap(const QString& url) const override { return own.rescue->recordingHasGap(url); }
    void showCompletionCard(const QString& url, const QString& text) override {
        own.rescue->showCompletionCard(url, text);
    }
    QStringList resetRescueWork() override { return own.rescue->resetRescueWork(); }
    bool wantsEnabled() const override {
        return on.wantsEnabled ? on.wantsEnabled() : own.lifecycle->wantsEnabled();
    }
    std::optional<bool> networkAvailable() const override { return own.lifecycle->networkAvailable(); }

private:
    ControllerSteps own;
};

} // namespace zv::test
