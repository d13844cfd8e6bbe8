#pragma once
// Putting the user's machine right before the process ends: the clipboard comes back, waiting
// pastes hear "unknown", a running dictation is cancelled (its recording kept, with a moment for
// recording files to reach the disk), rescues and live deliveries stop, devices, other programs'
// audio and woken applications are restored, and queued telemetry is written. No state of its own.
// Asks the controller (TerminationHost) for the work its parts hold; calls the navigation, audio
// and front-application seams.

#include "controller/ControllerPart.h"

namespace zv {

// What the termination asks of the controller's parts.
class TerminationHost {
public:
    virtual ~TerminationHost() = default;
    // Nobody waits for a paste outcome any longer: each open one is answered "unknown".
    virtual void resolveOpenPasteOutcomes() = 0;
    // Every rescue, recovery offer, restore and automatic attempt stops.
    virtual void resetRescueWork() = 0;
    // Live deliveries still writing are cancelled.
    virtual void cancelLiveDeliveries() = 0;
};

class TerminationCleanup : public ControllerPart {
public:
    TerminationCleanup(const ControllerContext& context, CurrentDictation& current, TerminationHost& host);

    void terminate();

private:
    TerminationHost& host_;
};

} // namespace zv
