#include "shell/PrivacyPanes.h"

#include "audio/CaptureBlocker.h"
#include "foundation/MainQueue.h"
#include "platform/accessibility/Accessibility.h"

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

PlatformPermissionAccess::PlatformPermissionAccess(MicrophonePermission* microphone,
                                                   Accessibility* accessibility, PrivacySettings* privacy)
    : microphone_(microphone), accessibility_(accessibility), privacy_(privacy) {}

MicrophoneAuthorization PlatformPermissionAccess::microphoneStatus() const {
    return microphone_ ? microphone_->status() : MicrophoneAuthorization::denied;
}

void PlatformPermissionAccess::requestMicrophone(Answered answered) {
    if (!microphone_) {
        MainQueue::instance().async(std::move(answered));
        return;
    }
    microphone_->requestAccess([answered = std::move(answered)](bool) { answered(); });
}

bool PlatformPermissionAccess::accessibilityTrusted() const {
    return accessibility_ && accessibility_->isProcessTrusted();
}

void PlatformPermissionAccess::openMicrophoneSettings() {
    if (privacy_)
        openMicrophonePrivacySettings(*privacy_);
}

void PlatformPermissionAccess::requestAccessibility() {
    // Asking for the trust lets the system list the app; the answer itself is not needed.
    if (accessibility_)
        (void)accessibility_->isProcessTrusted();
    if (privacy_)
        openAccessibilityPrivacySettings(*privacy_);
}

} // namespace zv
