#pragma once
// Where a dictation session writes its diagnostic lines, counters, telemetry and milestones: the
// shared diagnostic log in the program, a test's own recorder in tests.

#include "diagnostics/TelemetryContext.h"
#include "diagnostics/TelemetryEvent.h"
#include "diagnostics/ZVDiag.h"

#include <QString>

#include <optional>

namespace zv {

class SessionDiagnostics {
public:
    virtual ~SessionDiagnostics() = default;
    virtual void log(DiagCategory category, const QString& event, const DiagFields& fields) = 0;
    // Writes a telemetry event, under `envelope` when one was taken earlier (else the current one).
    virtual void record(const TelemetryEvent& event, const std::optional<TelemetryEnvelope>& envelope) = 0;
    virtual void count(TelemetryCounter counter) = 0;
    // The first dictation that worked, reported once per installation.
    virtual void reportFirstDictation() = 0;
    // The envelope telemetry written now would carry.
    virtual TelemetryEnvelope envelope() = 0;
};

// The shared diagnostic log, counters and milestones of the program.
class SharedSessionDiagnostics final : public SessionDiagnostics {
public:
    void log(DiagCategory category, const QString& event, const DiagFields& fields) override;
    void record(const TelemetryEvent& event, const std::optional<TelemetryEnvelope>& envelope) override;
    void count(TelemetryCounter counter) override;
    void reportFirstDictation() override;
    TelemetryEnvelope envelope() override;
};

} // namespace zv
