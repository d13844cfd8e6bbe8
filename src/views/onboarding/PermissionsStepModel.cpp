#include "views/onboarding/PermissionsStepModel.h"

#include <QPointer>

namespace zv {

PermissionsStepModel::PermissionsStepModel(Services services, QObject* parent)
    : QObject(parent), services_(std::move(services)) {}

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
    micStatus_ = services_.microphone ? services_.microphone->status() : MicrophoneAuthorization::denied;
    axGranted_ = services_.isAccessibilityTrusted && services_.isAccessibilityTrusted();
    Q_EMIT changed();
}

void PermissionsStepModel::applicationDidBecomeActive() {
    if (shown_)
        refreshStatus();
}

void PermissionsStepModel::requestMicrophone() {
    if (requestingMic_ || !services_.microphone)
        return;
    requestingMic_ = true;
    Q_EMIT changed();
    services_.microphone->requestAccess([self = QPointer(this), generation = generation_](bool) {
        if (!self || self->generation_ != generation)
            return;
        self->requestingMic_ = false;
        self->refreshStatus();
    });
}

void PermissionsStepModel::requestAccessibility() {
    if (services_.requestAccessibilityAccess)
        services_.requestAccessibilityAccess();
}

void PermissionsStepModel::openMicrophoneSettings() {
    if (services_.openMicrophoneSettings)
        services_.openMicrophoneSettings();
}

} // namespace zv
