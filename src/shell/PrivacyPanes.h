#pragma once
// The settings where the user grants the two permissions dictation needs, and what keeps the
// microphone from working whatever a retry does.

#include "audio/CaptureFailure.h"
#include "platform/privacy/PrivacySettings.h"

#include <QString>

#include <optional>

namespace zv {

void openAccessibilityPrivacySettings(PrivacySettings& settings);
void openMicrophonePrivacySettings(PrivacySettings& settings);

// `restartRequired` when the running program file was replaced or removed on disk (whatever the
// microphone's authorisation), `permissionDenied` when the microphone is denied or restricted,
// none otherwise (also when nobody asked yet: asking is the capture start's business).
std::optional<CaptureFailure>
microphoneCaptureBlocker(const PrivacySettings& settings,
                         const QString& exeLink = QStringLiteral("/proc/self/exe"));

} // namespace zv
