#pragma once
// What one concern of the dictation controller asks of another, one small interface per concern.
// The part that owns a concern implements its interface; the controller hands the others a pointer
// to it. Each pointer is set for the controller's whole life.

#include "controller/ControllerTypes.h"

#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

namespace zv {

struct APIError;

// The recovery list.
class RecoveryListSteps {
public:
    virtual ~RecoveryListSteps() = default;
    // The card about a partly inserted dictation, once its text is in.
    virtual void reportIncompleteRecording(const PendingPartialCard& card) = 0;
};

// The live delivery of the running dictation.
class LiveDeliverySteps {
public:
    virtual ~LiveDeliverySteps() = default;
    // Serial numbers of the live-delivery coordinators that have not finished delivering.
    virtual std::vector<std::uint64_t> deliveringCoordinatorSerials() = 0;
    // The voice-command candidates of the live stream are dropped; a decision still pending is
    // invalidated.
    virtual void cancelEpochDecisions() = 0;
};

// The processing of a final text.
class ProcessingSteps {
public:
    virtual ~ProcessingSteps() = default;
    // The clean-up of `rawText` failed; the raw text goes out.
    virtual void handleProcessingFailure(const APIError& error, const QString& rawText) = 0;
};

// The refusal of a command or a start.
class RefusalSteps {
public:
    virtual ~RefusalSteps() = default;
    // The refusal tone, where the start sound is on and the output can take it.
    virtual void playRefusalTone() = 0;
    // The notice that Accessibility is missing.
    virtual void reportAccessibilityMissing() = 0;
};

// The rescue of broken-off streams, as the recovery list sees it.
class RescueSteps {
public:
    virtual ~RescueSteps() = default;
    // A rescue or the saving of its result still works on the recording.
    virtual bool rescueHolds(const QString& url) const = 0;
    virtual bool rescueRunning() const = 0;
    // The recording has a gap: its text may be incomplete.
    virtual bool recordingHasGap(const QString& url) const = 0;
    virtual void showCompletionCard(const QString& url, const QString& text) = 0;
    // Every rescue, recovery offer and restore stops; answers the recordings that work still held.
    virtual QStringList resetRescueWork() = 0;
};

// The delivery of a text.
class DeliverySteps {
public:
    virtual ~DeliverySteps() = default;
    // The notice about a text that did not reach its field, with its copy action.
    virtual void reportNotInserted(const QString& text) = 0;
};

// The controller's own state.
class LifecycleSteps {
public:
    virtual ~LifecycleSteps() = default;
    // Configured and enabled.
    virtual bool wantsEnabled() const = 0;
    // The network monitor's last report; none before the first.
    virtual std::optional<bool> networkAvailable() const = 0;
};

struct ControllerSteps {
    RecoveryListSteps* recovery = nullptr;
    LiveDeliverySteps* live = nullptr;
    ProcessingSteps* processing = nullptr;
    RefusalSteps* refusals = nullptr;
    RescueSteps* rescue = nullptr;
    DeliverySteps* delivery = nullptr;
    LifecycleSteps* lifecycle = nullptr;
};

} // namespace zv
