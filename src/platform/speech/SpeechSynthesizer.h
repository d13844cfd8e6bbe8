#pragma once
// The desktop's speech synthesiser: its installed voices, one utterance spoken at a time, stopping
// at once, and a finished utterance told apart from a cancelled one.

#include "platform/PlatformChoice.h"

#include <QList>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace zv {

// Ordered as the voices rank: a higher quality is a better voice.
enum class SpeechVoiceQuality { standard = 1, enhanced = 2, premium = 3 };

struct SpeechVoice {
    QString identifier;
    QString name;
    // BCP 47 with a region where the voice has one ("en-US").
    QString language;
    SpeechVoiceQuality quality = SpeechVoiceQuality::standard;
    bool operator==(const SpeechVoice&) const = default;
};

class SpeechSynthesizer : public QObject {
    Q_OBJECT
public:
    // The installed voices, in the platform's order.
    virtual QList<SpeechVoice> voices() const = 0;
    // The user's speech language ("de-DE").
    virtual QString currentLanguageCode() const = 0;
    // The platform's voice for `language`; nothing when it has none.
    virtual std::optional<SpeechVoice> voiceForLanguage(const QString& language) const = 0;
    // The voice used when none is asked for; nothing when there is no voice at all.
    virtual std::optional<SpeechVoice> defaultVoice() const = 0;
    // Starts speaking `text` with `voice` (the default voice when none), after stopping what is
    // spoken. Answers the utterance's number (never 0); `finished` or `cancelled` follows once.
    virtual quint64 speak(const QString& text, const std::optional<SpeechVoice>& voice) = 0;
    // Stops the current utterance at once, not at a word boundary; it is reported cancelled.
    virtual void stopNow() = 0;
    virtual bool isSpeaking() const = 0;

Q_SIGNALS:
    // On the main thread, never from inside speak() or stopNow().
    void finished(quint64 utterance);
    void cancelled(quint64 utterance);
};

// Real: the flite library (one English voice).
std::shared_ptr<SpeechSynthesizer> makeSpeechSynthesizer(PlatformChoice choice);

} // namespace zv
