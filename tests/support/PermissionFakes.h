#pragma once
// The two permissions as fields a test sets, with the requests it can count and answer.

#include "shell/PrivacyPanes.h"

#include <functional>

namespace zv::test {

class RecordingPermissionAccess final : public PermissionAccess {
public:
    MicrophoneAuthorization microphoneStatus() const override { return microphone; }
    void requestMicrophone(Answered answered) override {
        ++microphoneRequests;
        pendingAnswer = std::move(answered);
    }
    bool accessibilityTrusted() const override { return trusted; }
    void openMicrophoneSettings() override { ++microphoneSettingsOpened; }
    void requestAccessibility() override { ++accessibilityRequests; }

    MicrophoneAuthorization microphone = MicrophoneAuthorization::denied;
    bool trusted = false;
    int microphoneRequests = 0;
    // The answer of the last microphone request, until the test gives it.
    std::function<void()> pendingAnswer;
    int microphoneSettingsOpened = 0;
    int accessibilityRequests = 0;
};

} // namespace zv::test
