#include "audio/CaptureStartOrderPolicy.h"

#include "audio/AudioInputDevices.h"
#include "audio/OtherAudioControl.h"

namespace zv::CaptureStartOrderPolicy {

bool allowsOverlap(const std::optional<QString>& inputUID, const std::optional<QString>& outputUID,
                   std::optional<bool> outputIsWireless) {
    return outputIsWireless.has_value() && !*outputIsWireless && inputUID && !inputUID->isEmpty() &&
           outputUID && !outputUID->isEmpty() && *inputUID != *outputUID;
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

void allowsOverlapNow(const std::optional<QString>& selectedInputUID, const AudioInputDevices& inputs,
                      OtherAudioControl& output, std::function<void(bool)> done) {
    std::optional<QString> input = selectedInputUID ? selectedInputUID : inputs.defaultInputUID();
    output.defaultOutputIdentity([input = std::move(input),
                                  done = std::move(done)](const OtherAudioControl::OutputIdentity& identity) {
        const auto key = [](const std::optional<QString>& uid) {
            return uid ? std::optional(deviceIdentity(*uid)) : std::nullopt;
        };
        done(allowsOverlap(key(input), key(identity.uid), identity.isWireless));
    });
}

Order order(std::optional<Duration> toneEndUptime, bool hasToneEndAction, Duration nowUptime, bool overlap) {
    if (!toneEndUptime || !hasToneEndAction || *toneEndUptime <= nowUptime)
        return Order::immediate;
    return overlap ? Order::duringTone : Order::afterTone;
}

} // namespace zv::CaptureStartOrderPolicy
