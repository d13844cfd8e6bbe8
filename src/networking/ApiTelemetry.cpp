#include "networking/ApiTelemetry.h"

#include "diagnostics/TelemetryContext.h"
#include "diagnostics/TelemetryEvent.h"
#include "diagnostics/ZVDiag.h"

namespace zv {

namespace detail_ApiTelemetry {

class DiagCleanupReport final : public CleanupReport {
public:
    explicit DiagCleanupReport(TelemetryEnvelope envelope) : envelope_(std::move(envelope)) {}
    void ended(CleanupEvent event, const std::optional<QString>& sdid) override {
        const bool deadline = event == CleanupEvent::Deadline;
        if (deadline)
            ZVDiag::shared().count(TelemetryCounter::cleanupDeadline);
        ZVDiag::shared().record(TelemetryEvent(TelemetryEvent::ClientIssueEvent{
                                    deadline ? TelemetryEvent::ClientIssue::cleanupDeadline
                                             : TelemetryEvent::ClientIssue::cleanupResponded,
                                    sdid, std::nullopt, std::nullopt}),
                                envelope_);
    }

private:
    const TelemetryEnvelope envelope_;
};

class DiagCleanupTelemetry final : public CleanupTelemetry {
public:
    std::shared_ptr<CleanupReport> begin() override {
        return std::make_shared<DiagCleanupReport>(TelemetryEnvelope::current());
    }
};

} // namespace detail_ApiTelemetry

CleanupTelemetry& diagnosticsCleanupTelemetry() {
    static auto* telemetry = new detail_ApiTelemetry::DiagCleanupTelemetry(); // kept for the process
    return *telemetry;
}

void recordHardBlock(const QString& own, const QString& min) {
    ZVDiag::shared().record(TelemetryEvent(TelemetryEvent::HardBlock426{own, min}));
}

} // namespace zv
