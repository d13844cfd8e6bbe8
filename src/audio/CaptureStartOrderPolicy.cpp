#include "audio/CaptureStartOrderPolicy.h"

namespace zv::CaptureStartOrderPolicy {

bool allowsOverlap(const std::optional<QString>& inputUID, const std::optional<QString>& outputUID,
                   std::optional<bool> outputIsWireless) {
    return outputIsWireless.has_value() && !*outputIsWireless && inputUID && !inputUID->isEmpty() &&
           outputUID && !outputUID->isEmpty() && deviceIdentity(*inputUID) != deviceIdentity(*outputUID);
}

QString deviceIdentity(const QString& uid) {
    for (QLatin1String prefix : {QLatin1String("alsa_input.usb-"), QLatin1String("alsa_output.usb-")}) {
        if (!uid.startsWith(prefix))
            continue;
        const qsizetype cardStart = uid.indexOf(QLatin1Char('.')) + 1;
        const qsizetype profileDot = uid.lastIndexOf(QLatin1Char('.'));
        if (profileDot > cardStart)
            return uid.mid(cardStart, profileDot - cardStart);
    }
    return uid;
}

Order order(std::optional<Duration> toneEndUptime, bool hasToneEndAction, Duration nowUptime, bool overlap) {
    if (!toneEndUptime || !hasToneEndAction || *toneEndUptime <= nowUptime)
        return Order::immediate;
    return overlap ? Order::duringTone : Order::afterTone;
}

} // namespace zv::CaptureStartOrderPolicy
