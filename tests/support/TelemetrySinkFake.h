#pragma once
// A telemetry sink that hands each event and count to the test (nothing where it sets nothing).

#include "diagnostics/TelemetrySink.h"

#include <functional>

namespace zv::test {

struct TelemetrySinkFake final : TelemetrySink {
    std::function<void(const TelemetryEvent&)> onRecord;
    std::function<void(TelemetryCounter)> onCount;
    void record(const TelemetryEvent& event) override {
        if (onRecord)
            onRecord(event);
    }
    void count(TelemetryCounter counter) override {
        if (onCount)
            onCount(counter);
    }
};

} // namespace zv::test
