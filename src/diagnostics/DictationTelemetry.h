#pragma once
// Where a dictation's telemetry goes: the events and counters the dictation pipeline reports
// while it anchors fields, inserts text and checks the microphone.

#include "diagnostics/TelemetryCodes.h"
#include "diagnostics/TelemetryEvent.h"

#include <optional>

namespace zv {

class TelemetrySeam {
public:
    virtual ~TelemetrySeam() = default;
    virtual void record(const TelemetryEvent& event) = 0;
    // False: the caller counts on the shared device telemetry itself.
    virtual bool count(TelemetryCounter counter) = 0;
    virtual bool fieldNavFailed(TelemetryEvent::FieldNavResult result, std::optional<bool> restored,
                                bool forward, int strokes) = 0;
};

// The shared device telemetry takes every record.
class DeviceDictationTelemetry final : public TelemetrySeam {
public:
    void record(const TelemetryEvent& event) override;
    bool count(TelemetryCounter counter) override;
    bool fieldNavFailed(TelemetryEvent::FieldNavResult result, std::optional<bool> restored, bool forward,
                        int strokes) override;
};

} // namespace zv
