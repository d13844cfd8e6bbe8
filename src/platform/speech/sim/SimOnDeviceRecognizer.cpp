#include "platform/speech/sim/SimOnDeviceRecognizer.h"

#include "foundation/MainQueue.h"

namespace zv::sim {

void SimOnDeviceRecognizer::Task::deliver(const QString& transcription) {
    MainQueue::instance().async([weak = weak_from_this(), transcription] {
        const std::shared_ptr<Task> task = weak.lock();
        if (task && !task->cancelled_)
            Q_EMIT task->transcribed(transcription);
    });
}

void SimOnDeviceRecognizer::requestAuthorization(AuthorizationAnswer answer) {
    ++authorizationRequests_;
    MainQueue::instance().async([answer = std::move(answer), status = authorization_] { answer(status); });
}

SpeechRecognizerSupport SimOnDeviceRecognizer::support(const QString& locale) const {
    const auto it = perLocale_.find(locale);
    return it == perLocale_.end() ? support_ : it->second;
}

std::shared_ptr<OnDeviceRecognitionTask> SimOnDeviceRecognizer::start(const QString& locale) {
    if (support(locale) != SpeechRecognizerSupport::onDevice)
        return nullptr;
    startedLocales_.push_back(locale);
    lastTask_ = std::make_shared<Task>();
    return lastTask_;
}

} // namespace zv::sim
