#pragma once
// Records a telemetry event; exactly one of `committed` / `dropped` runs once it was stored or
// could not be (on the buffer's queue). Never blocks.

#include "diagnostics/TelemetryContext.h"

#include <functional>
#include <optional>

namespace zv {

struct TelemetryEvent;

struct TelemetryRecorder {
    // Runs once, on the buffer's queue, when the event was stored (committed) or could not be
    // (dropped).
    using Settled = std::function<void()>;

    virtual ~TelemetryRecorder() = default;
    virtual void record(const TelemetryEvent& event, const std::optional<TelemetryEnvelope>& envelope,
                        Settled committed, Settled dropped) = 0;
};

} // namespace zv
