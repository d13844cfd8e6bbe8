#pragma once
// A scripted recogniser: any permission answer and support, and tasks whose transcriptions the
// test hands out. It counts the audio frames each task received.

#include "platform/speech/OnDeviceRecognizer.h"

#include <atomic>
#include <map>
#include <vector>

namespace zv::sim {

class SimOnDeviceRecognizer final : public OnDeviceRecognizer {
public:
    class Task final : public OnDeviceRecognitionTask, public std::enable_shared_from_this<Task> {
    public:
        void append(const AudioTapBuffer& buffer) override { frames_ += buffer.frames; }
        void endAudio() override { ended_ = true; }
        void cancel() override { cancelled_ = true; }

        std::uint64_t frames() const { return frames_; }
        bool audioEnded() const { return ended_; }
        bool cancelled() const { return cancelled_; }
        // A result as the recogniser reports it: on the main queue, unless cancelled by then.
        void deliver(const QString& transcription);

    private:
        std::atomic<std::uint64_t> frames_{0};
        std::atomic<bool> ended_{false};
        std::atomic<bool> cancelled_{false};
    };

    void requestAuthorization(AuthorizationAnswer answer) override;
    SpeechRecognizerSupport support(const QString& locale) const override;
    std::shared_ptr<OnDeviceRecognitionTask> start(const QString& locale) override;

    void setAuthorization(SpeechAuthorization status) { authorization_ = status; }
    // Support for every language not set on its own.
    void setSupport(SpeechRecognizerSupport support) { support_ = support; }
    void setSupport(const QString& locale, SpeechRecognizerSupport support) { perLocale_[locale] = support; }

    int authorizationRequests() const { return authorizationRequests_; }
    // The locales tasks were started for, and the newest task.
    const std::vector<QString>& startedLocales() const { return startedLocales_; }
    std::shared_ptr<Task> lastTask() const { return lastTask_; }

private:
    SpeechAuthorization authorization_ = SpeechAuthorization::authorized;
    SpeechRecognizerSupport support_ = SpeechRecognizerSupport::onDevice;
    std::map<QString, SpeechRecognizerSupport> perLocale_;
    int authorizationRequests_ = 0;
    std::vector<QString> startedLocales_;
    std::shared_ptr<Task> lastTask_;
};

} // namespace zv::sim
