#pragma once
// Where the capture engine's diagnostic lines and counters go. Called from any thread.

#include "diagnostics/TelemetryCodes.h"
#include "diagnostics/ZVDiag.h"

#include <QString>

namespace zv {

class CaptureDiagnostics {
public:
    virtual ~CaptureDiagnostics() = default;
    virtual void captureEvent(const QString& event, const DiagFields& fields) = 0;
    virtual void captureCount(TelemetryCounter counter) = 0;
};

// The shared diagnostic log (audio category) and its counters; lives as long as the process.
CaptureDiagnostics& sharedCaptureDiagnostics();

} // namespace zv
