#pragma once
// Speech recognition that runs on this machine only: the permission to use it, whether a language
// can be recognised without a server, and a recognition task fed with microphone buffers that
// reports the whole transcription so far after each change.
//
// No backend of this layer sends audio anywhere: a machine without an on-device recogniser says so
// and takes no audio.

#include "platform/PlatformChoice.h"
#include "platform/audio/AudioCapture.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace zv {

enum class SpeechAuthorization { notDetermined, denied, restricted, authorized };

// What the recogniser offers for one language.
enum class SpeechRecognizerSupport {
    unavailable,   // no recogniser for the language, or it is not available now
    withoutDevice, // a recogniser exists, but none that runs on this machine
    onDevice,      // it recognises on this machine
};

class OnDeviceRecognitionTask : public QObject {
    Q_OBJECT
public:
    ~OnDeviceRecognitionTask() override = default;
    // One microphone buffer; called on the audio thread.
    virtual void append(const AudioTapBuffer& buffer) = 0;
    // No more audio follows; the task may still deliver a last result.
    virtual void endAudio() = 0;
    // No result is delivered after this call.
    virtual void cancel() = 0;

Q_SIGNALS:
    // The whole transcription so far, on the main queue after each change; errors deliver nothing.
    void transcribed(const QString& transcription);
};

class OnDeviceRecognizer {
public:
    virtual ~OnDeviceRecognizer() = default;

    // Asks for the permission; `answer` runs once on the main queue, never inside this call.
    using AuthorizationAnswer = std::function<void(SpeechAuthorization)>;
    virtual void requestAuthorization(AuthorizationAnswer answer) = 0;
    // `locale` as "de-DE" or "en-US".
    virtual SpeechRecognizerSupport support(const QString& locale) const = 0;
    // Starts an on-device recognition with partial results, reported by the task's `transcribed`
    // (never inside this call). No task when recognition on this machine is not offered for the
    // language.
    virtual std::shared_ptr<OnDeviceRecognitionTask> start(const QString& locale) = 0;
};

std::shared_ptr<OnDeviceRecognizer> makeOnDeviceRecognizer(PlatformChoice choice);

} // namespace zv
