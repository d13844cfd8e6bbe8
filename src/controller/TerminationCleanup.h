#pragma once
// Putting the user's machine right before the process ends: the clipboard comes back, waiting
// pastes hear "unknown", a running dictation is cancelled (its recording kept, with a moment for
// recording files to reach the disk), rescues and live deliveries stop, devices, other programs'
// audio and woken applications are restored, and queued telemetry is written. No state of its own.
// Tells the pipeline through its signals, each at its moment in that order, when the work the other
// stages hold is to end; calls the navigation, audio and front-application seams.

#include "controller/ControllerPart.h"

namespace zv {

class TerminationCleanup : public ControllerPart {
    Q_OBJECT
public:
    TerminationCleanup(const ControllerContext& context, DictationRuns& runs);

    void terminate();

Q_SIGNALS:
    // Nobody waits for a paste outcome any longer: each open one is to be answered "unknown".
    // Emitted while a running dictation still runs.
    void pasteOutcomesAbandoned();
    // Every rescue, recovery offer, restore and automatic attempt is to stop; the dictation is
    // cancelled by then.
    void rescueWorkEnds();
    // Live deliveries still writing are to be cancelled.
    void liveDeliveriesEnd();
};

} // namespace zv
