#pragma once
// Capture diagnostics that go nowhere.

#include "audio/CaptureDiagnostics.h"

namespace zv::test {

class SilentCaptureDiagnostics final : public CaptureDiagnostics {
public:
    void captureEvent(const QString&, const DiagFields&) override {}
    void captureCount(TelemetryCounter) override {}
};

// One instance for the whole test program.
inline CaptureDiagnostics& silentCaptureDiagnostics() {
    static SilentCaptureDiagnostics diagnostics;
    return diagnostics;
}

} // namespace zv::test
