#pragma once
// A telemetry recorder that hands every event, with its two completions, to the test.

#include "diagnostics/TelemetryRecorder.h"

#include <functional>
#include <utility>

namespace zv::test {

struct TelemetryRecorderFake final : TelemetryRecorder {
    using Record = std::function<void(const TelemetryEvent&, const std::optional<TelemetryEnvelope>&,
                                      std::function<void()> committed, std::function<void()> dropped)>;
    explicit TelemetryRecorderFake(Record record) : onRecord(std::move(record)) {}
    void record(const TelemetryEvent& event, const std::optional<TelemetryEnvelope>& envelope,
                Settled committed, Settled dropped) override {
        onRecord(event, envelope, std::move(committed), std::move(dropped));
    }
    Record onRecord;
};

} // namespace zv::test
