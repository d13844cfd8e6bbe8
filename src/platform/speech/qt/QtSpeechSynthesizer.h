#pragma once
// The speech synthesiser on Qt's text-to-speech, preferring the flite engine. The engine is made
// on first use; an engine that fails to load leaves no voices and cancels every utterance.

#include "platform/speech/SpeechSynthesizer.h"

#include <memory>

class QTextToSpeech;

namespace zv {

class QtSpeechSynthesizer final : public SpeechSynthesizer {
public:
    QtSpeechSynthesizer();
    ~QtSpeechSynthesizer() override;

    QList<SpeechVoice> voices() const override;
    QString currentLanguageCode() const override;
    std::optional<SpeechVoice> voiceForLanguage(const QString& language) const override;
    std::optional<SpeechVoice> defaultVoice() const override;
    quint64 speak(const QString& text, const std::optional<SpeechVoice>& voice) override;
    void stopNow() override;
    bool isSpeaking() const override;

private:
    QTextToSpeech* engine() const;
    void stateChanged(int state);
    void endCurrent(bool finishedWell);

    mutable std::unique_ptr<QTextToSpeech> engine_;
    mutable std::optional<QList<SpeechVoice>> voices_;
    quint64 last_ = 0;
    // The utterance being spoken, and whether the engine has started on it.
    quint64 current_ = 0;
    bool started_ = false;
};

} // namespace zv
