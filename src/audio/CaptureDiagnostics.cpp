#include "audio/CaptureDiagnostics.h"

namespace zv {

namespace {

class SharedLogCaptureDiagnostics final : public CaptureDiagnostics {
public:
    void captureEvent(const QString& event, const DiagFields& fields) override {
        ZVDiag::shared().log(DiagCategory::audio, event, fields);
    }
    void captureCount(TelemetryCounter counter) override { ZVDiag::shared().count(counter); }
};

} // namespace

CaptureDiagnostics& sharedCaptureDiagnostics() {
    static SharedLogCaptureDiagnostics diagnostics;
    return diagnostics;
}

} // namespace zv
