#pragma once
// A speech synthesiser in memory: settable voices and language, every utterance recorded, and
// speaking that takes virtual time (a fixed time per character) before it finishes.

#include "base/Clock.h"
#include "foundation/Cancellable.h"
#include "platform/speech/SpeechSynthesizer.h"

#include <vector>

namespace zv::sim {

class SimSpeechSynthesizer final : public SpeechSynthesizer {
public:
    SimSpeechSynthesizer();

    QList<SpeechVoice> voices() const override { return installed; }
    QString currentLanguageCode() const override { return language; }
    std::optional<SpeechVoice> voiceForLanguage(const QString& language) const override;
    std::optional<SpeechVoice> defaultVoice() const override;
    quint64 speak(const QString& text, const std::optional<SpeechVoice>& voice) override;
    void stopNow() override;
    bool isSpeaking() const override { return current_ != 0; }

    QList<SpeechVoice> installed;
    QString language = QStringLiteral("de-DE");
    // How long each character takes to speak; zero leaves utterances running until finishNow().
    Duration perCharacter = std::chrono::milliseconds(50);

    struct Utterance {
        quint64 id = 0;
        QString text;
        std::optional<SpeechVoice> voice;
    };
    std::vector<Utterance> spoken;
    int stops = 0;

    // The current utterance ends as if spoken to the end.
    void finishNow();

private:
    void finish(quint64 id);

    quint64 last_ = 0;
    quint64 current_ = 0;
    Cancellable timer_;
};

} // namespace zv::sim
