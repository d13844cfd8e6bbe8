#pragma once
// The reader-aloud of agent mode: speaks agent messages, permission requests and the voice
// round's short prompts. For each text it chooses the service's voice, kept audio of an earlier
// reading or the system voice, falls back to the system voice when the service gives no audio,
// and calls the caller's completion exactly once with whether the text was read to the end.
// It publishes the item being read and the playback level, remembers when and on which output
// the last output ended, and recognises the language an item is read in. One per process, on
// the main thread.

#include "agent/AgentAusgabeGeraete.h"
#include "agent/AgentDienstZugang.h"
#include "agent/AgentStimmenStrom.h"
#include "base/Clock.h"
#include "foundation/Executor.h"
#include "foundation/StateOf.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zv {

class LanguageRecognizer;
class LevelMeter;
class SpeechSynthesizer;
struct SpeechVoice;

// The fixed announcements of the voice round, in table order.
enum class AgentKurzansage {
    sendenFrage,
    gesendet,
    alsNachricht,
    nichtZustellbar,
    liegtImPanel,
    erlaubt,
    abgelehnt,
    pausiert,
    ausDerPause,
    nichtsNeues,
    verworfen,
};

namespace agentKurzansage {
// The announcement whose text in the service language `sprache` ("de", "en") is exactly `text`.
std::optional<AgentKurzansage> erkennen(const QString& text, const QString& sprache);
QString text(AgentKurzansage ansage, const QString& sprache);
QString clipName(AgentKurzansage ansage);
} // namespace agentKurzansage

// SHA-256 of `bytes` as 64 lower-case hexadecimal digits.
QString agentHexDigest(const QByteArray& bytes);

class AgentVorleser final : public QObject {
    Q_OBJECT
public:
    struct Umgebung {
        AgentStimmenStrom::Umgebung strom;
        std::shared_ptr<SpeechSynthesizer> synthesizer;
        std::shared_ptr<LanguageRecognizer> sprachen;
        // The folder of the clip disk cache; empty: none.
        QString cacheOrdner;
        // Where shipped clips are looked up (a resource prefix such as ":/agent-clips/").
        QString clipOrdner = QStringLiteral(":/agent-clips/");
    };

    // The session's token: without one only the system voice speaks; a token the service refused
    // with 401 is reported there. It and the output devices outlive the reader.
    AgentVorleser(Umgebung umgebung, AgentDienstZugang& zugang, const AgentAusgabeGeraete& ausgabe);
    ~AgentVorleser() override;

    // True only while a dictation that takes over the audio stops the reader.
    bool verdraengtDurchAufnahme = false;

    // Reads `text` aloud; `abschluss` hears once whether it was spoken to the end (false when it
    // was stopped or displaced, or when there was nothing to say).
    void vorlesen(const QString& text, std::optional<QUuid> element, std::optional<QString> sprache,
                  std::function<void(bool)> abschluss);
    void stoppen();
    void stimmprobe();
    std::optional<QString> spracheErkennen(const QString& text, const QString& hinweis) const;
    // The language code of the system voice now ("en-US" without one).
    QString systemStimmSprache() const;
    // Runs `aktion` on the main queue once the current output has ended (at once when none plays).
    void nachAusgabe(Job aktion);
    bool ausgabeNochOffen() const;
    std::optional<QString> gehoerterText(const QUuid& element) const;

    std::optional<QUuid> liestElement() const { return liestElement_; }
    const std::shared_ptr<LevelMeter>& wiedergabePegel() const { return wiedergabePegel_; }
    int stoppZaehler() const { return stoppZaehler_; }
    bool liest() const { return strom_ || utterance_; }

    // The stores of kept audio.
    void clipAbspielen(const QByteArray& audio, const QString& text, const QString& stimmSprache);
    void kurzansageMerken(const QByteArray& audio, const QString& schluessel);
    std::optional<QByteArray> ansageLaden(const QString& schluessel) const;
    void ansageSpeichern(const QByteArray& audio, const QString& schluessel);
    void gehoertMerken(const QByteArray& audio, const QString& schluessel, const QString& text,
                       const QUuid& element);
    std::optional<QByteArray> gehoertNehmen(const QString& schluessel);
    // The file of a key in the disk cache.
    static QString ansageDatei(const QString& schluessel);

    // The system voice chosen for `stimmSprache` (`AgentVorleser.systemStimme`).
    std::optional<SpeechVoice> systemStimme(const QString& stimmSprache) const;

    static constexpr int kTextGrenze = 2000;
    static constexpr int kKurzGrenze = 40;
    static constexpr int kKurzansagenGrenze = 24;
    static constexpr qint64 kGehoertGrenze = 8'000'000;
    static constexpr qint64 kAnsageDateiGrenze = 2'000'000;
    static constexpr Duration kAnsageAlter = std::chrono::hours(24 * 30);

Q_SIGNALS:
    void liestElementChanged();
    // Output starts from idle.
    void ausgabeBegonnen();
    // The reading that was given an `abschluss` ended; the completion hears it through this.
    void lesungBeendet(bool fertig);

private:
    struct GehoerteLesung {
        QString schluessel;
        QUuid element;
        QString text;
        QByteArray pcm;
    };
    struct Lesung {
        QString text;
        QString stimmSprache;
        QString token;
        QString schluessel;
        bool ansageOhneClip = false;
        bool kurz = false;
        std::optional<QUuid> element;
    };

    void setzeElement(std::optional<QUuid> element);
    void stromSetzen(std::unique_ptr<AgentStimmenStrom> strom);
    void stromEnde(const Lesung& lesung, AgentStimmenStrom::Ende ende, std::optional<QByteArray> bytes);
    void systemStimmeSprechen(const QString& text, const QString& stimmSprache);
    void synthEnde(quint64 utterance, bool fertig);
    void beenden(bool fertig);
    std::optional<QByteArray> clipLesen(const QString& name) const;

    Umgebung umgebung_;
    AgentDienstZugang& zugang_;
    const AgentAusgabeGeraete& ausgabe_;
    std::optional<QUuid> liestElement_;
    std::shared_ptr<LevelMeter> wiedergabePegel_;
    std::vector<GehoerteLesung> gehoert_;
    std::unique_ptr<AgentStimmenStrom> strom_;
    quint64 utterance_ = 0;
    // The current reading waits for its `abschluss` (connected to lesungBeendet).
    bool abschlussOffen_ = false;
    struct LetzteAusgabe {
        Duration ende;
        std::optional<QString> geraet;
    };
    std::optional<LetzteAusgabe> letzteAusgabe_;
    int stoppZaehler_ = 0;
    struct State {
        QHash<QString, QByteArray> kurzansagen;
    };
    State state_;
    template <class Part> friend auto& test::stateOf(Part& part);
};

} // namespace zv
