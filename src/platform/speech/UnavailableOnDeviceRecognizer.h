#pragma once
// A machine without any speech recogniser: the permission is refused the way a restricted system
// refuses it, no language is offered, and no audio is taken.

#include "foundation/MainQueue.h"
#include "platform/speech/OnDeviceRecognizer.h"

namespace zv {

class UnavailableOnDeviceRecognizer final : public OnDeviceRecognizer {
public:
    void requestAuthorization(AuthorizationAnswer answer) override {
        MainQueue::instance().async(
            [answer = std::move(answer)] { answer(SpeechAuthorization::restricted); });
    }
    SpeechRecognizerSupport support(const QString&) const override {
        return SpeechRecognizerSupport::unavailable;
    }
    std::shared_ptr<OnDeviceRecognitionTask> start(const QString&) override { return nullptr; }
};

} // namespace zv
