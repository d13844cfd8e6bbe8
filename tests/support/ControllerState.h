#pragma once
// The dictation pipeline's and its parts' private state, for tests that arrange or inspect it
// directly, and the current dictation the parts share.

#include "controller/DictationPipeline.h"
#include "support/DictationRunWrites.h"
#include "support/SessionProbe.h"
#include "support/StateOf.h"

namespace zv::test {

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
    return deliveryParts(controller).anchoring;
}
inline DictationResults& results(const DictationPipeline& controller) {
    return *stateOf(controller).results;
}
inline DictationDelivery& delivery(const DictationPipeline& controller) {
    return deliveryParts(controller).delivery;
}
inline LiveDictationDriver& liveDriver(const DictationPipeline& controller) {
    return deliveryParts(controller).live;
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
    return deliveryParts(controller).liveSetUp;
}
inline CaptureProblems& captureProblems(const DictationPipeline& controller) {
    return *stateOf(controller).captureProblems;
}

// The controller's runs (what the writers write), and its current run.
inline DictationRuns& runs(DictationPipeline& controller) {
    return stateOf(controller).runs;
}
inline const DictationRun& current(DictationPipeline& controller) {
    return stateOf(controller).runs.current();
}

// The return-hold window the controller owns.
inline ReturnHoldWindow& returnHold(DictationPipeline& controller) {
    return deliveryParts(controller).returnHold;
}

// Cancels the dictation as the controller's parts do, a processing of its text included.
inline void cancelDictation(DictationPipeline& controller, TelemetryEvent::AbortSource source,
                            bool keepRecording) {
    stateOf(controller).context.published().cancel(source, keepRecording);
}

// The recovery list the controller owns.
inline RecoveryOffers& recoveryOffers(DictationPipeline& controller) {
    return stateOf(controller).rescueParts->offers;
}

// The rescue the controller owns, and its state.
inline RescueFlow& rescueFlow(DictationPipeline& controller) {
    return stateOf(controller).rescueParts->rescue;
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

// The live driver's state: the live coordinators.
inline auto& liveState(DictationPipeline& controller) {
    return stateOf(liveDriver(controller));
}

// The live commands' state: the barrier queue and the pending decisions.
inline auto& liveCommandsState(DictationPipeline& controller) {
    return stateOf(liveState(controller).commands);
}

// The network monitor's last report as the pipeline holds it.
inline std::optional<bool>& network(DictationPipeline& controller) {
    return stateOf(controller).networkAvailable;
}

// The admission's assistant and translation chords.
inline auto& chordState(DictationPipeline& controller) {
    return stateOf(admission(controller)).chords;
}

// The delivery stage, whose signals the rest of the dictation follows.
inline DeliveryStage& deliveryStage(const DictationPipeline& controller) {
    return *stateOf(controller).deliveryStage;
}

// Hears what the pipeline's concerns tell one another, beside the pipeline's own handling: a set
// hook hears each report. Installed for its own lifetime.
struct PartSpies final {
    struct On {
        std::function<void(const PendingPartialCard&)> reportIncompleteRecording;
        std::function<void()> cancelEpochDecisions;
        std::function<void()> playRefusalTone;
        std::function<void()> reportAccessibilityMissing;
    } on;

    PartSpies() = default;
    PartSpies(const PartSpies&) = delete;
    PartSpies& operator=(const PartSpies&) = delete;
    ~PartSpies() {
        for (const auto& c : connections)
            QObject::disconnect(c);
    }

    void install(DictationPipeline& controller) {
        DeliveryStage& stage = deliveryStage(controller);
        connections.push_back(
            QObject::connect(&stage, &DeliveryStage::partlyDelivered, [this](const PendingPartialCard& card) {
                if (on.reportIncompleteRecording)
                    on.reportIncompleteRecording(card);
            }));
        connections.push_back(
            QObject::connect(&rescueFlow(controller), &RescueFlow::liveDecisionsDropped, [this] {
                if (on.cancelEpochDecisions)
                    on.cancelEpochDecisions();
            }));
        const auto refused = [this] {
            if (on.playRefusalTone)
                on.playRefusalTone();
        };
        connections.push_back(QObject::connect(&stage, &DeliveryStage::refused, refused));
        connections.push_back(
            QObject::connect(&captureProblems(controller), &CaptureProblems::refused, refused));
        connections.push_back(QObject::connect(&stage, &DeliveryStage::accessibilityMissing, [this] {
            if (on.reportAccessibilityMissing)
                on.reportAccessibilityMissing();
        }));
    }

private:
    std::vector<QMetaObject::Connection> connections;
};

// The record the pipeline's session would hand on now with `text` and the recording `audio` (its
// end record shared with the session).
inline DictationResult sessionResult(DictationPipeline& controller, const QString& text = {},
                                     std::optional<QString> audio = std::nullopt) {
    DictationResult result = SessionProbe::resultOf(controller.collaborators().session, text);
    result.audioFile = std::move(audio);
    return result;
}

} // namespace zv::test
