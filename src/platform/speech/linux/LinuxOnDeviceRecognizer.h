#pragma once
// The Linux desktop: no permission guards speech recognition, but no recogniser runs on the
// machine itself, so every language is offered without on-device recognition and no task starts.
// Audio never leaves the machine through this layer.

#include "foundation/MainQueue.h"
#include "platform/speech/OnDeviceRecognizer.h"

namespace zv {

class LinuxOnDeviceRecognizer final : public OnDeviceRecognizer {
public:
    void requestAuthorization(AuthorizationAnswer answer) override {
        MainQueue::instance().async(
            [answer = std::move(answer)] { answer(SpeechAuthorization::authorized); });
    }
    SpeechRecognizerSupport support(const QString&) const override {
        return SpeechRecognizerSupport::withoutDevice;
    }
    std::shared_ptr<OnDeviceRecognitionTask> start(const QString&) override { return nullptr; }
};

} // namespace zv
