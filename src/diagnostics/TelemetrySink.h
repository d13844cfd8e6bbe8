#pragma once
// Where a component's telemetry events and counters go.

#include "diagnostics/TelemetryCodes.h"
#include "diagnostics/TelemetryEvent.h"
#include "diagnostics/ZVDiag.h"

namespace zv {

class TelemetrySink {
public:
    virtual ~TelemetrySink() = default;
    virtual void record(const TelemetryEvent& event) = 0;
    virtual void count(TelemetryCounter counter) = 0;
};

// Every event and counter goes to the diagnostics service.
class DiagTelemetrySink final : public TelemetrySink {
public:
    explicit DiagTelemetrySink(ZVDiag& diag) : diag_(diag) {}
    void record(const TelemetryEvent& event) override { diag_.record(event); }
    void count(TelemetryCounter counter) override { diag_.count(counter); }

private:
    ZVDiag& diag_;
};

} // namespace zv
