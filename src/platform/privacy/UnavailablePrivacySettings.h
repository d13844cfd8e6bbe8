#pragma once

#include "platform/privacy/PrivacySettings.h"

namespace zv {

// No settings to open, and nobody ever asked about the microphone.
class UnavailablePrivacySettings final : public PrivacySettings {
public:
    bool openPane(PrivacyPane) override { return false; }
    MicrophoneAuthorization microphoneAuthorization() const override {
        return MicrophoneAuthorization::notDetermined;
    }
};

} // namespace zv
