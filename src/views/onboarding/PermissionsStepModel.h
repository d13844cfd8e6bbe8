#pragma once
// The permissions step: the microphone's authorisation and the accessibility trust as last
// read, the microphone request, and the actions that open the matching settings. The states
// are read when the page shows, each time the program becomes active while it shows, and after
// every microphone request.

#include "platform/microphone/MicrophonePermission.h"
#include "shell/PrivacyPanes.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace zv {

class PermissionsStepModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the application object makes the step models")
    Q_PROPERTY(MicControl micControl READ micControl NOTIFY changed)
    Q_PROPERTY(bool micAuthorized READ micAuthorized NOTIFY changed)
    Q_PROPERTY(bool axGranted READ axGranted NOTIFY changed)
    Q_PROPERTY(bool requestingMic READ requestingMic NOTIFY changed)

public:
    // What the microphone row offers: the check, "Erlauben" or "Einstellungen".
    enum MicControl { Check, Allow, OpenSettings };
    Q_ENUM(MicControl)

    // `microphone` is asked for its authorisation and a request; none answers as denied. The
    // accessibility trust and the settings come from `access`.
    PermissionsStepModel(std::shared_ptr<MicrophonePermission> microphone, PermissionAccess& access,
                         QObject* parent = nullptr);

    MicrophoneAuthorization micStatus() const { return micStatus_; }
    MicControl micControl() const;
    bool micAuthorized() const { return micStatus_ == MicrophoneAuthorization::authorized; }
    bool axGranted() const { return axGranted_; }
    bool requestingMic() const { return requestingMic_; }

    // The page came on screen or left it; activations count only in between.
    Q_INVOKABLE void pageShown();
    Q_INVOKABLE void pageHidden();
    Q_INVOKABLE void refreshStatus();
    Q_INVOKABLE void requestMicrophone();
    Q_INVOKABLE void requestAccessibility();
    Q_INVOKABLE void openMicrophoneSettings();
    // The program became active.
    void applicationDidBecomeActive();

Q_SIGNALS:
    void changed();

private:
    std::shared_ptr<MicrophonePermission> microphone_;
    PermissionAccess& access_;
    MicrophoneAuthorization micStatus_ = MicrophoneAuthorization::notDetermined;
    bool axGranted_ = false;
    bool requestingMic_ = false;
    bool shown_ = false;
    // A request answered after its page left changes nothing.
    int generation_ = 0;
};

} // namespace zv
