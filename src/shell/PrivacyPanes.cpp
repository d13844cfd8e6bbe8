#include "shell/PrivacyPanes.h"

#include "audio/CaptureBlocker.h"

namespace zv {

void openAccessibilityPrivacySettings(PrivacySettings& settings) {
    settings.openPane(PrivacyPane::accessibility);
}

void openMicrophonePrivacySettings(PrivacySettings& settings) {
    settings.openPane(PrivacyPane::microphone);
}

std::optional<CaptureFailure> microphoneCaptureBlocker(const PrivacySettings& settings,
                                                       const QString& exeLink) {
    if (auto blocked = zv::microphoneCaptureBlocker(exeLink))
        return blocked;
    switch (settings.microphoneAuthorization()) {
    case MicrophoneAuthorization::denied:
    case MicrophoneAuthorization::restricted:
        return CaptureFailure::permissionDenied;
    case MicrophoneAuthorization::notDetermined:
    case MicrophoneAuthorization::authorized:
        break;
    }
    return std::nullopt;
}

} // namespace zv
