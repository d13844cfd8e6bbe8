#pragma once
// One text spoken with the service's own voice: the text goes to the voice stream
// ("/stream/speak"), raw 16-bit PCM at 24 kHz comes back while the service still synthesises, and
// plays as it arrives, from the first quarter second on. Kept audio of an earlier stream plays
// the same way without a request. The playback level is published for the agent panel, and the
// end is reported exactly once, so that the owner can fall back to the system voice when the
// service gave no audio at all. One instance serves one playback.

#include "base/Clock.h"
#include "foundation/Cancellable.h"
#include "platform/audio/StreamPlayback.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

namespace zv {

class LevelMeter;

// The moment the reader's audio is expected to have died away (uptime); zero until the first
// output. Only ever moves forward. The reader and its streams share one.
class AgentAusgabeEnde {
public:
    Duration wert() const { return Duration(wert_.load()); }
    // Moves it to now + 0.65 s when that is later.
    void verlaengern();

private:
    std::atomic<std::int64_t> wert_{0};
};

// The service's audio: headerless signed 16-bit little-endian mono samples, 24,000 per second.
inline constexpr int kAgentStimmeRate = 24000;

// Turns chunks of any size into samples, carrying an odd byte over to the next chunk.
class AgentPcmZerleger {
public:
    std::vector<float> zerlegen(const QByteArray& chunk);

private:
    std::optional<char> ungeradesByte_;
};

class AgentStimmenStrom final : public QObject {
    Q_OBJECT
public:
    enum class Ablehnung { sonstig, unauthorized };
    struct Ende {
        enum class Art { fehlerVorErstemTon, vollstaendig, fehlerMitten };
        Art art = Art::vollstaendig;
        Ablehnung ablehnung = Ablehnung::sonstig;
        bool operator==(const Ende&) const = default;
        static Ende vorErstemTon(Ablehnung a) { return {Art::fehlerVorErstemTon, a}; }
    };

    // What every stream shares: the audio output, the network, and where the service is.
    struct Umgebung {
        std::shared_ptr<StreamPlayback> ausgabe;
        QNetworkAccessManager* netz = nullptr;
        QUrl dienst;
        std::shared_ptr<AgentAusgabeEnde> ausgabeEnde;
    };

    AgentStimmenStrom(Umgebung umgebung, QString text, QString sprache, QString stimme, QString token,
                      bool mitschneiden, std::shared_ptr<LevelMeter> pegel);
    ~AgentStimmenStrom() override;

    // Starts the output and streams the text from the service.
    void starten();
    // Starts the output and plays the given audio; no network.
    void abspielen(const QByteArray& pcm);
    // Stopping from outside: the end is not reported.
    void stoppen();

    const QString& text() const { return text_; }

Q_SIGNALS:
    // The stream ended on its own, once: complete (with what was recorded when it records) or
    // failed before or after its first sound.
    void geendet(zv::AgentStimmenStrom::Ende ende, std::optional<QByteArray> mitschnitt);

public:
    static constexpr Duration kErsterTonFrist = std::chrono::seconds(3);
    static constexpr Duration kAnfrageFrist = std::chrono::seconds(60);
    static constexpr Duration kLeerlaufFrist = std::chrono::seconds(20);
    static constexpr Duration kNachlauf = std::chrono::milliseconds(650);
    static constexpr qint64 kStartBytes = 12000;
    static constexpr int kFehlerKoerperGrenze = 1024;

private:
    struct PegelZustand;

    bool engineStarten();
    void antwortKopf();
    void daten();
    void abschluss();
    void einplanen(const QByteArray& chunk);
    void endePruefen();
    void fristVerstrichen();
    void geraetGewechselt();
    void endenMit(Ende ende);
    void aufraeumen();
    void spielerStarten();
    void leerlaufNeuStellen();

    Umgebung umgebung_;
    QString text_;
    QString sprache_;
    QString stimme_;
    QString token_;
    bool endeGemeldet_ = false;
    bool mitschneiden_;
    std::shared_ptr<PegelZustand> pegel_;
    std::shared_ptr<StreamOutput> ausgabe_;
    QPointer<QNetworkReply> task_;
    Cancellable fristTimer_;
    Cancellable anfrageTimer_;
    Cancellable leerlaufTimer_;
    bool beendet_ = false;
    int httpStatus_ = 0;
    QByteArray fehlerKoerper_;
    AgentPcmZerleger zerleger_;
    qint64 erhalteneBytes_ = 0;
    QByteArray mitschnitt_;
    int geplant_ = 0;
    int gespielt_ = 0;
    bool stromFertig_ = false;
    bool spielt_ = false;
};

} // namespace zv
