#include "controller/TerminationCleanup.h"

#include "diagnostics/TelemetryBuffer.h"
#include "foundation/Latch.h"
#include "foundation/Scheduler.h"
#include "history/HistoryStore.h"
#include "paste/TextInserter.h"
#include "session/DictationSession.h"

namespace zv {

namespace detail_TerminationCleanup {

constexpr Duration kRecordingCloseWait = std::chrono::milliseconds(1500);

} // namespace detail_TerminationCleanup

TerminationCleanup::TerminationCleanup(const ControllerContext& context, DictationRuns& runs)
    : ControllerPart(context, runs) {}

void TerminationCleanup::terminate() {
    using namespace detail_TerminationCleanup;
    // The user's clipboard comes back; a text that was only promised is written out for real.
    inserter().flushPending();

    Q_EMIT pasteOutcomesAbandoned();

    if (context().published().phase() != DictationSession::Phase::idle)
        context().published().cancel(TelemetryEvent::AbortSource::quit, true);
    // Recording files being closed get a moment to reach the disk.
    if (session().pendingRecordingClosures() > 0) {
        auto closed = std::make_shared<Latch>();
        history().audioStore().ioQueue()->post([closed] { closed->countDown(); });
        Scheduler::current().wait(*closed, kRecordingCloseWait);
    }

    Q_EMIT rescueWorkEnds();
    Q_EMIT liveDeliveriesEnd();
    seams().navigation.quitDeviceCleanup();
    seams().audio.restoreOtherAudio();
    seams().frontApp.restoreWokenApps();
    // Telemetry queued before now is written before the process ends.
    if (const auto buffer = TelemetryBuffer::sharedPointer())
        buffer->queue().sync([] {});
}

} // namespace zv
