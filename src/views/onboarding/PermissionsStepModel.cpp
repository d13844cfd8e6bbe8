#include "views/onboarding/PermissionsStepModel.h"

#include <QPointer>

namespace zv {

PermissionsStepModel::PermissionsStepModel(std::shared_ptr<MicrophonePermission> microphone,
                                           PermissionAccess& access, QObject* parent)
    : QObject(parent), microphone_(std::move(microphone)), access_(access) {}

PermissionsStepModel::MicControl PermissionsStepModel::micControl() const {
    switch (micStatus_) {
    case MicrophoneAuthorization::authorized:
        return Check;
    case MicrophoneAuthorization::notDetermined:
        return Allow;
    case MicrophoneAuthorization::restricted:
    case MicrophoneAuthorization::denied:
        break;
    }
    return OpenSettings;
}

void PermissionsStepModel::pageShown() {
    shown_ = true;
    ++generation_;
    requestingMic_ = false;
    refreshStatus();
}

void PermissionsStepModel::pageHidden() {
    shown_ = false;
    ++generation_;
    if (requestingMic_) {
        requestingMic_ = false;
        Q_EMIT changed();
    }
}

void PermissionsStepModel::refreshStatus() {
    micStatus_ = microphone_ ? microphone_->status() : MicrophoneAuthorization::denied;
    axGranted_ = access_.accessibilityTrusted();
    Q_EMIT changed();
}

void PermissionsStepModel::applicationDidBecomeActive() {
    if (shown_)
        refreshStatus();
}

void PermissionsStepModel::requestMicrophone() {
    if (requestingMic_ || !microphone_)
        return;
    requestingMic_ = true;
    Q_EMIT changed();
    microphone_->requestAccess([self = QPointer(this), generation = generation_](bool) {
        if (!self || self->generation_ != generation)
            return;
        self->requestingMic_ = false;
        self->refreshStatus();
    });
}

void PermissionsStepModel::requestAccessibility() {
    access_.requestAccessibility();
}

void PermissionsStepModel::openMicrophoneSettings() {
    access_.openMicrophoneSettings();
}

} // namespace zv
