#pragma once
// A machine without a speech synthesiser: no voices, and every utterance is cancelled unspoken.

#include "platform/speech/SpeechSynthesizer.h"

#include <QMetaObject>

namespace zv {

class UnavailableSpeechSynthesizer final : public SpeechSynthesizer {
public:
    QList<SpeechVoice> voices() const override { return {}; }
    QString currentLanguageCode() const override { return QStringLiteral("en-US"); }
    std::optional<SpeechVoice> voiceForLanguage(const QString&) const override { return std::nullopt; }
    std::optional<SpeechVoice> defaultVoice() const override { return std::nullopt; }
    quint64 speak(const QString&, const std::optional<SpeechVoice>&) override {
        const quint64 id = ++last_;
        QMetaObject::invokeMethod(
            this, [this, id] { Q_EMIT cancelled(id); }, Qt::QueuedConnection);
        return id;
    }
    void stopNow() override {}
    bool isSpeaking() const override { return false; }

private:
    quint64 last_ = 0;
};

} // namespace zv
