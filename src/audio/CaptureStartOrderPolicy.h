#pragma once
// When capture starts relative to the start tone: at once, while it plays, or after it.

#include "base/Clock.h"

#include <QString>

#include <optional>

namespace zv {

namespace CaptureStartOrderPolicy {

enum class Order { immediate, duringTone, afterTone };

// Overlap is safe only when the tone goes to a known wired output that is not the microphone's
// device (their identities differ, see below).
bool allowsOverlap(const std::optional<QString>& inputUID, const std::optional<QString>& outputUID,
                   std::optional<bool> outputIsWireless);

// The device identity the overlap rule compares. The sound server names a USB card's microphone
// and its output differently ("alsa_input.usb-X-00.mono-fallback", "alsa_output.usb-X-00.analog-
// stereo") although they are one headset: both give the card ("usb-X-00"). Every other name is
// its own identity (a laptop's built-in microphone and speakers count as two devices).
QString deviceIdentity(const QString& uid);

// When capture starts: at once without a tone still to play or an action at its end (the
// other programs' silencing), else during the tone where overlap is safe, after it otherwise.
Order order(std::optional<Duration> toneEndUptime, bool hasToneEndAction, Duration nowUptime,
            bool allowsOverlap);

} // namespace CaptureStartOrderPolicy

} // namespace zv
