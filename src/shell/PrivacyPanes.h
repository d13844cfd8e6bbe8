#pragma once
// The settings where the user grants the two permissions dictation needs, and what keeps the
// microphone from working whatever a retry does.

#include "audio/CaptureFailure.h"
#include "platform/microphone/MicrophonePermission.h"
#include "platform/privacy/PrivacySettings.h"
#include "session/SessionSurroundings.h"

#include <QString>

#include <functional>
#include <optional>

namespace zv {

class Accessibility;

void openAccessibilityPrivacySettings(PrivacySettings& settings);
void openMicrophonePrivacySettings(PrivacySettings& settings);

// `restartRequired` when the running program file was replaced or removed on disk (whatever the
// microphone's authorisation), `permissionDenied` when the microphone is denied or restricted,
// none otherwise (also when nobody asked yet: asking is the capture start's business).
std::optional<CaptureFailure>
microphoneCaptureBlocker(const PrivacySettings& settings,
                         const QString& exeLink = QStringLiteral("/proc/self/exe"));

// A dictation's microphone as the desktop's privacy settings decide it, opening them where the
// microphone is allowed.
class PrivacySettingsMicrophone final : public SessionMicrophone {
public:
    explicit PrivacySettingsMicrophone(PrivacySettings& privacy) : privacy_(privacy) {}
    std::optional<CaptureFailure> captureBlocker() const override {
        return microphoneCaptureBlocker(privacy_);
    }
    void openPrivacySettings() override { openMicrophonePrivacySettings(privacy_); }

private:
    PrivacySettings& privacy_;
};

// The two permissions dictation needs, as the settings and the first run ask for them.
class PermissionAccess {
public:
    // A request's answer: it runs once on the main queue.
    using Answered = std::function<void()>;

    virtual ~PermissionAccess() = default;
    virtual MicrophoneAuthorization microphoneStatus() const = 0;
    // Asks for access; `answered` runs once on the main queue.
    virtual void requestMicrophone(Answered answered) = 0;
    virtual bool accessibilityTrusted() const = 0;
    virtual void openMicrophoneSettings() = 0;
    // Asks for the trust with the system's prompt, then opens the accessibility settings.
    virtual void requestAccessibility() = 0;
};

// The permissions on the platform's microphone permission, accessibility trust and privacy
// settings; a facility that is missing answers as refused (and a request as answered).
class PlatformPermissionAccess final : public PermissionAccess {
public:
    PlatformPermissionAccess(MicrophonePermission* microphone, Accessibility* accessibility,
                             PrivacySettings* privacy);

    MicrophoneAuthorization microphoneStatus() const override;
    void requestMicrophone(Answered answered) override;
    bool accessibilityTrusted() const override;
    void openMicrophoneSettings() override;
    void requestAccessibility() override;

private:
    MicrophonePermission* microphone_;
    Accessibility* accessibility_;
    PrivacySettings* privacy_;
};

} // namespace zv
