#pragma once
// What one concern of the dictation pipeline asks of another, one small interface per concern.
// The part that owns a concern implements its interface; the controller hands the others a pointer
// to it. Each pointer is set for the controller's whole life.

#include "controller/ControllerTypes.h"

#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zv {

struct APIError;
class DictationSession;
class FieldAnchor;
struct WebFieldAnchor;

// Why an anchor ended: the user released it, its field was lost, its application ended, or the
// user signed out.
enum class AnchorReleaseReason { user, lost, appEnded, signedOut };
QString toRaw(AnchorReleaseReason reason);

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

// The controller's own state.
class LifecycleSteps {
public:
    virtual ~LifecycleSteps() = default;
    // Configured and enabled.
    virtual bool wantsEnabled() const = 0;
    // The network monitor's last report; none before the first.
    virtual std::optional<bool> networkAvailable() const = 0;
};

// The start of a dictation, as a retry from a notice asks for it.
class StartSteps {
public:
    virtual ~StartSteps() = default;
    // A press that starts a dictation unless the admission refuses it (told through `reject`).
    virtual bool beginDictation(bool hardwareTriggered, RejectCallback reject) = 0;
};

// The anchored field, as the start, the live delivery and the lifecycle see it.
class AnchoringSteps {
public:
    virtual ~AnchoringSteps() = default;
    // The anchored field; none while no field is anchored.
    virtual std::shared_ptr<FieldAnchor> fieldAnchor() const = 0;
    // The anchor ends; `notify` tells the user (never for a sign-out).
    virtual void releaseFieldAnchor(AnchorReleaseReason reason, bool notify) = 0;
    // A notice about the anchor; a failure plays the refusal tone too.
    virtual void reportAnchorNotice(const QString& title, const std::optional<QString>& detail,
                                    bool failure) = 0;
    // The running anchor attempt, focus or step stands down, and queued anchor steps are dropped.
    virtual void endAnchorWork() = 0;
    // The field navigation under way ends; `countExpired` counts its queued steps as expired.
    virtual void endFieldNavigation(bool countExpired) = 0;
    // The web anchor's bridge connection is switched on and ready.
    virtual bool isWebAnchorConnectionReady(const WebFieldAnchor& web) = 0;
    // A live delivery writes into `web`: its release waits until the delivery ends.
    virtual void noteWebDelivery(std::uint64_t coordinatorSerial, const WebFieldAnchor& web) = 0;
    // The coordinator went without reporting its end: its target is forgotten, nothing is sent.
    virtual void forgetWebDelivery(std::uint64_t coordinatorSerial) = 0;
    // The delivery ended: releases it held back go out.
    virtual void webDeliveryEnded(std::uint64_t coordinatorSerial) = 0;
};

// Whether a dictation's text is still on its way, as the field commands see it.
class DeliveryStateSteps {
public:
    virtual ~DeliveryStateSteps() = default;
    // The text of a dictation is on its way to its field.
    virtual bool deliveryInProgress() const = 0;
    // A grace flush of a paste is scheduled and the field has not fetched the paste.
    virtual bool pasteGraceOpen() const = 0;
};

struct ControllerSteps {
    RecoveryListSteps* recovery = nullptr;
    LiveDeliverySteps* live = nullptr;
    RefusalSteps* refusals = nullptr;
    RescueSteps* rescue = nullptr;
    LifecycleSteps* lifecycle = nullptr;
    StartSteps* start = nullptr;
    AnchoringSteps* anchoring = nullptr;
    DeliveryStateSteps* deliveryState = nullptr;
};

} // namespace zv
