#pragma once
// The hands-free probe of the tester tools: for 20 seconds it listens with speech recognition that
// runs on this machine only, reads a test text aloud after one second, notes every command word
// ("stopp", "stop", "weiter", "antworten") with the time it was heard, and snapshots the default
// output and input devices before, during and after the reading. It ends with a plain-text report.
// Audio goes only to the on-device recogniser; nothing is sent to a server.

#include "base/Clock.h"
#include "foundation/Cancellable.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace zv {

class AudioCapture;
class AudioInputEngine;
class OnDeviceRecognitionTask;
class OnDeviceRecognizer;

// A default device as the snapshot shows it; a value the system could not read is absent.
struct SondenGeraet {
    std::optional<QString> name;
    std::optional<double> rate;
    bool operator==(const SondenGeraet&) const = default;
};

// What the probe asks of the application around it.
class SondenUmfeld {
public:
    virtual ~SondenUmfeld() = default;
    // The first of the application's preferred languages ("de", "en"); empty when none.
    virtual QString sprache() const = 0;
    // The default output (true) or input (false) device; none when there is none.
    virtual std::optional<SondenGeraet> standardGeraet(bool ausgang) = 0;
    // The shared read-aloud service: reads a text (it finds its language itself), and stops.
    virtual void vorlesen(const QString& text) = 0;
    virtual void vorlesenStoppen() = 0;
};

class FreisprechSonde : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool laeuft READ laeuft NOTIFY laeuftChanged)
    Q_PROPERTY(QString bericht READ bericht NOTIFY berichtChanged)

public:
    struct Umgebung {
        std::shared_ptr<OnDeviceRecognizer> erkenner;
        std::shared_ptr<AudioCapture> aufnahme;
        // The probe keeps it for its whole life.
        std::unique_ptr<SondenUmfeld> umfeld;
    };

    struct Treffer {
        double zeit = 0;
        QString wort;
        bool operator==(const Treffer&) const = default;
    };

    static constexpr Duration kVorlesenNach = std::chrono::seconds(1);
    static constexpr Duration kSchnappschussNach = std::chrono::seconds(4);
    static constexpr Duration kDauer = std::chrono::seconds(20);
    static constexpr std::uint32_t kPufferFrames = 1024;

    explicit FreisprechSonde(Umgebung umgebung, QObject* parent = nullptr);
    // A probe that goes away stops its capture and recognition; a reading already begun goes on.
    ~FreisprechSonde() override;

    bool laeuft() const { return laeuft_; }
    const QString& bericht() const { return bericht_; }
    const std::vector<Treffer>& treffer() const { return treffer_; }
    const QString& transkript() const { return transkript_; }

    // Starts a run; ignored while one runs.
    Q_INVOKABLE void starten();
    // Ends the run, releases audio and recognition and writes the report (or the failure text).
    void beenden(const std::optional<QString>& fehler = std::nullopt);
    // Records a transcription and its new command-word hits.
    void auswerten(const QString& transkription);

    // "Ausgang: …\nEingang: …"
    QString geraeteUebersicht() const;
    // "Name · 48000 Hz"; "—" without a device; "?" for a value that could not be read.
    static QString geraeteZeile(const std::optional<SondenGeraet>& geraet);
    // "en-US" when the language begins with "en", "de-DE" otherwise.
    static QString erkennerSprache(const QString& sprache);
    static QString testText();
    static const QStringList& zielwoerter();

Q_SIGNALS:
    void laeuftChanged();
    void berichtChanged();

private:
    void nachErlaubnis(int lauf, bool erlaubt);
    void setLaeuft(bool laeuft);
    void setBericht(const QString& bericht);
    void planen(int lauf, Duration nach, void (FreisprechSonde::*aktion)());
    void vorlesenJetzt();
    void schnappschussJetzt();
    void endeJetzt();
    void aufnahmeFreigeben();

    Umgebung umgebung_;
    bool laeuft_ = false;
    QString bericht_;
    std::unique_ptr<AudioInputEngine> engine_;
    std::shared_ptr<OnDeviceRecognitionTask> aufgabe_;
    std::vector<Cancellable> termine_;
    Duration start_{};
    QString transkript_;
    std::vector<Treffer> treffer_;
    std::map<QString, int> zaehler_;
    QString geraeteVorher_;
    QString geraeteWaehrend_;
    QString eingabeFormat_;
    int lauf_ = 0;
};

} // namespace zv
