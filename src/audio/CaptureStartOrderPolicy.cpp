#include "audio/CaptureStartOrderPolicy.h"

namespace zv::CaptureStartOrderPolicy {

bool allowsOverlap(const std::optional<QString>& inputUID, const std::optional<QString>& outputUID,
                   std::optional<bool> outputIsWireless) {
    return outputIsWireless.has_value() && !*outputIsWireless && inputUID && !inputUID->isEmpty() &&
           outputUID && !outputUID->isEmpty() && *inputUID != *outputUID;
}

Order order(std::optional<Duration> toneEndUptime, bool hasToneEndAction, Duration nowUptime, bool overlap) {
    if (!toneEndUptime || !hasToneEndAction || *toneEndUptime <= nowUptime)
        return Order::immediate;
    return overlap ? Order::duringTone : Order::afterTone;
}

} // namespace zv::CaptureStartOrderPolicy
