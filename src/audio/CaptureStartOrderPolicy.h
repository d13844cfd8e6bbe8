#pragma once
// When capture starts relative to the start tone: at once, while it plays, or after it.

#include "base/Clock.h"

#include <QString>

#include <optional>

namespace zv {

namespace CaptureStartOrderPolicy {

enum class Order { immediate, duringTone, afterTone };

// Overlap is safe only when the tone goes to a known wired output that is not the microphone.
bool allowsOverlap(const std::optional<QString>& inputUID, const std::optional<QString>& outputUID,
                   std::optional<bool> outputIsWireless);

Order order(std::optional<Duration> toneEndUptime, bool hasToneEndAction, Duration nowUptime,
            bool allowsOverlap);

} // namespace CaptureStartOrderPolicy

} // namespace zv
