#include "networking/ApiTelemetry.h"

#include "diagnostics/TelemetryContext.h"
#include "diagnostics/TelemetryEvent.h"
#include "diagnostics/ZVDiag.h"

namespace zv {

CleanupTelemetry diagnosticsCleanupTelemetry() {
    return [] {
        const TelemetryEnvelope envelope = TelemetryEnvelope::current();
        return CleanupRecorder([envelope](CleanupEvent event, const std::optional<QString>& sdid) {
            const bool deadline = event == CleanupEvent::Deadline;
            if (deadline)
                ZVDiag::shared().count(TelemetryCounter::cleanupDeadline);
            ZVDiag::shared().record(TelemetryEvent(TelemetryEvent::ClientIssueEvent{
                                        deadline ? TelemetryEvent::ClientIssue::cleanupDeadline
                                                 : TelemetryEvent::ClientIssue::cleanupResponded,
                                        sdid, std::nullopt, std::nullopt}),
                                    envelope);
        });
    };
}

void recordHardBlock(const QString& own, const QString& min) {
    ZVDiag::shared().record(TelemetryEvent(TelemetryEvent::HardBlock426{own, min}));
}

} // namespace zv
