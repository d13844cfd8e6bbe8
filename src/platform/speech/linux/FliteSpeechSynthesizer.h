#pragma once
// The speech synthesiser on the flite library: one English voice ("slt"). Each text is
// synthesised whole on a queue of its own and then played through a stream output, so a stop is
// the output dropping its buffers: at once, and told as a cancel.

#include "platform/speech/SpeechSynthesizer.h"

#include <memory>
#include <vector>

namespace zv {

class DispatchQueue;
class StreamOutput;
class StreamPlayback;

class FliteSpeechSynthesizer final : public SpeechSynthesizer {
public:
    // `output` plays the synthesised audio (the real stream output when none is given).
    explicit FliteSpeechSynthesizer(std::shared_ptr<StreamPlayback> output = {});
    ~FliteSpeechSynthesizer() override;

    QList<SpeechVoice> voices() const override;
    QString currentLanguageCode() const override;
    std::optional<SpeechVoice> voiceForLanguage(const QString& language) const override;
    std::optional<SpeechVoice> defaultVoice() const override;
    quint64 speak(const QString& text, const std::optional<SpeechVoice>& voice) override;
    void stopNow() override;
    bool isSpeaking() const override { return current_ != 0; }

private:
    void play(quint64 id, std::vector<float> samples, int rate);
    void end(quint64 id, bool finished);

    std::shared_ptr<StreamPlayback> playback_;
    std::shared_ptr<DispatchQueue> queue_;
    std::unique_ptr<StreamOutput> output_;
    quint64 last_ = 0;
    quint64 current_ = 0;
};

} // namespace zv
