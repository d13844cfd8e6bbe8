#pragma once

#include "platform/privacy/PrivacySettings.h"

#include <atomic>
#include <vector>

namespace zv::sim {

// Records the panes opened; the microphone's answer is set by the test.
class SimPrivacySettings final : public PrivacySettings {
public:
    std::vector<PrivacyPane> opened;
    bool opens = true;
    std::atomic<MicrophoneAuthorization> microphone{MicrophoneAuthorization::authorized};

    bool openPane(PrivacyPane pane) override {
        opened.push_back(pane);
        return opens;
    }
    MicrophoneAuthorization microphoneAuthorization() const override { return microphone.load(); }
};

} // namespace zv::sim
