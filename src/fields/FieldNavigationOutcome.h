#pragma once
// How one next- or previous-field step ended, in case order (telemetry counts them in this order).

#include "diagnostics/TelemetryCodes.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace zv {

enum class FieldNavigationOutcome : std::uint8_t {
    ok,
    boundary,
    cap,
    repeated,
    noChange,
    unreadable,
    pageChanged,
    moved,
    keyHeld,
    interrupted
};

QString toRaw(FieldNavigationOutcome outcome);
std::optional<FieldNavigationOutcome> fieldNavigationOutcomeFromRaw(const QString& text);
// The telemetry counter of one outcome (the counters stand in the same order).
TelemetryCounter fieldNavCounter(FieldNavigationOutcome outcome);

} // namespace zv
