#pragma once
// The desktop's privacy settings around the two permissions dictation needs: opening the settings
// where the user grants them, and the microphone's authorisation as the platform reports it.

#include "platform/PlatformChoice.h"
#include "platform/microphone/MicrophonePermission.h"

#include <memory>

namespace zv {

enum class PrivacyPane { accessibility, microphone };

class PrivacySettings {
public:
    virtual ~PrivacySettings() = default;
    // Opens the settings where the permission is granted; returns at once, false when the desktop
    // has no such settings.
    virtual bool openPane(PrivacyPane pane) = 0;
    // Callable from any thread.
    virtual MicrophoneAuthorization microphoneAuthorization() const = 0;
};

// Real: the desktop's settings program; the sound server asks no per-program permission, so the
// microphone counts as authorised.
std::unique_ptr<PrivacySettings> makePrivacySettings(PlatformChoice choice);

} // namespace zv
