#pragma once
// The voice round of agent mode: takes agent messages one at a time from its queue, reads the
// current one aloud, listens through the dictation session for the spoken answer (with a think
// time when the user says the wait word), and ends with a sent, confirmed, handed-over or
// discarded reply.
//
// The round owns no audio, timers, speech or network. It reaches all of them through its
// environment (Umgebung), given once at creation, and reports through its signals. Main
// thread only. Every deferred step (timer, speech, capture and delivery completion) holds the
// round weakly and carries the run counter `lauf` of its creation; when it comes back after the
// counter moved on, it does nothing.
//
// Per item: ruhe → liestVor (reading) → hoert (listening: waiting for the capture, for speech,
// speaking, think time, the prompt "Senden?") → liestVor (delivery, prompts, repeat) → ruhe.

#include "agent/AgentInboxItem.h"
#include "agent/AgentKommandowort.h"
#include "agent/AgentLoopAnschluesse.h"
#include "base/Clock.h"
#include "foundation/Cancellable.h"
#include "foundation/Executor.h"
#include "models/AgentSettings.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

namespace zv {

class AgentInboxStore;

// Joins a newly dictated segment to a reply draft: the segment's blanks at both ends go (line
// breaks stay), a blank-only segment changes nothing, and one blank separates the two unless the
// draft is empty, ends with a line feed or the segment begins with one.
QString agentEntwurfVerbinden(const QString& entwurf, const QString& segment);
// Whether the round may listen for a spoken answer to the item after reading it.
bool istAntwortbar(const AgentInboxItem& item);

class AgentHoerrunde : public QObject {
    Q_OBJECT

public:
    // What the round does now.
    struct Zustand {
        enum class Art { ruhe, liestVor, hoert };
        Art art = Art::ruhe;
        QUuid itemId; // null for ruhe
        static Zustand ruhe() { return {}; }
        static Zustand liestVor(const QUuid& id) { return {Art::liestVor, id}; }
        static Zustand hoert(const QUuid& id) { return {Art::hoert, id}; }
        // The round reads or listens to the item.
        bool handles(const QUuid& id) const { return art != Art::ruhe && itemId == id; }
        bool operator==(const Zustand&) const = default;
    };

    // How a reply was delivered.
    enum class Zustellung { nicht, antwort, nachricht };

    // The handle of one scheduled action, made by the environment's `planen`. A cancelled action
    // never runs.
    class Termin {
    public:
        explicit Termin(Cancellable handle) : handle_(std::move(handle)) {}
        void abbrechen() { handle_.cancel(); }
        // An action on the main queue after `nach`, on the current scheduler's uptime clock.
        static std::shared_ptr<Termin> aufHauptqueue(Duration nach, Job aktion);

    private:
        Cancellable handle_;
    };
    using TerminPtr = std::shared_ptr<Termin>;

    // The outcome of a listening phase.
    struct Folge {
        enum class Art {
            senden,        // text and optional choice id
            verwerfen,     // ansage: announce the discard
            wiederholen,   // voll: the longer version
            sendenEntwurf, // the current draft, unchanged
            gestoppt,      // the round was ended while it listened
            nachfrage,     // the draft needs "Senden?" but it cannot be asked now
            still,         // nothing to act on was heard
            uebergeben,    // the draft goes to the panel
            panelZu,       // the panel was closed while listening
            pause,         // a pause was asked for by voice
            pausiert,      // agent mode was paused
            ueberspringen, // the item is skipped
            mikrofonFehlt, // the capture never became ready or broke down
        };
        Art art = Art::uebergeben;
        QString text;
        std::optional<QString> choiceId;
        bool ansage = false;
        bool voll = false;

        static Folge senden(QString text, std::optional<QString> choiceId = std::nullopt) {
            return {Art::senden, std::move(text), std::move(choiceId)};
        }
        static Folge verwerfen(bool ansage) { return {Art::verwerfen, {}, {}, ansage}; }
        static Folge wiederholen(bool voll) { return {Art::wiederholen, {}, {}, false, voll}; }
        static Folge von(Art art) { return {art}; }
        bool operator==(const Folge&) const = default;
    };

    // Everything the round needs of the world. Every call comes on the main thread, and every
    // action or completion handed over must come back on the main thread.
    class Umgebung {
    public:
        virtual ~Umgebung() = default;
        // The dictation session is free for an agent capture and nothing is read aloud.
        virtual bool pipelineFrei() = 0;
        virtual std::optional<QString> sessionName(const AgentInboxItem& item) = 0;
        virtual AgentVorleseUmfang vorleseUmfang() = 0;
        // The speech pause that ends a segment, the wait for speech, the think time.
        virtual Duration hoerPause() = 0;
        virtual Duration wartezeit() = 0;
        virtual Duration bedenkzeit() = 0;
        // The language code an item and every prompt about it are spoken in.
        virtual std::optional<QString> sprache(const AgentInboxItem& item) = 0;
        // Speaks `text` (an item's when `itemId` is given, a prompt of the round otherwise) and
        // calls the completion once: true when spoken to the end, false when stopped or displaced.
        virtual void vorlesen(const QString& text, std::optional<QUuid> itemId,
                              std::optional<QString> sprache, std::function<void(bool)> fertig) = 0;
        virtual void vorlesenStoppen() = 0;
        // Starts the agent capture; after true: the handlers hear each segment, each voice
        // detection and, once, the end of the capture, whatever ended it.
        virtual bool starteAufnahme(std::shared_ptr<AgentAufnahmeHoerer> hoerer) = 0;
        virtual void stoppeAufnahme() = 0;
        // Delivers a reply (a permission's choice id decides it) and reports once how.
        virtual void senden(const AgentInboxItem& item, const QString& text, std::optional<QString> choiceId,
                            std::function<void(Zustellung)> fertig) = 0;
        virtual void zeigePanel(const QUuid& id) = 0;
        virtual TerminPtr planen(Duration nach, Job aktion) = 0;
        // The agent's stop hook of the item is held open.
        virtual bool gehalten(const QUuid& id) = 0;
        // The last reading was stopped because a dictation took the audio.
        virtual bool vorlesenVerdraengt() = 0;
        virtual bool vonHandInArbeit(const QUuid& id) = 0;
        // Time left before a permission request expires; none when unknown.
        virtual std::optional<Duration> restzeit(const QUuid& id) = 0;
        // The short spoken version of a finished turn (the longer one with `mehr`); none in time: none.
        virtual void kiFassung(const AgentInboxItem& item, bool mehr, std::optional<QString> sprache,
                               std::function<void(std::optional<QString>)> fertig) = 0;
        virtual void kiVorbereiten(const AgentInboxItem& item, std::optional<QString> sprache) = 0;
        // The item's stored reply draft.
        virtual std::optional<QString> pausenEntwurf(const QUuid& id) = 0;
        virtual bool nachholGueltig(const QUuid& id) = 0;
        virtual void nachholEntfaellt(const QUuid& id) = 0;
        // A prompt may start now; the capture then ignores speech until ansageEndet releases it.
        virtual bool ansageBeginnt() = 0;
        virtual void ansageEndet(AgentDiktat::Schritt aktion) = 0;
        virtual void wennAufnahmeBereit(AgentDiktat::Schritt aktion) = 0;
        // The capture ended because a dictation of the user took over.
        virtual bool aufnahmeVerdraengt() = 0;
        virtual void wennAufnahmeAusfaellt(AgentDiktat::Schritt aktion) = 0;
        // The capture still receives live microphone audio.
        virtual bool mikrofonLebt() = 0;
        // Runs the action once the current speech output has ended (at once when none plays).
        virtual void nachAusgabe(Job aktion) = 0;
    };

    // The environment outlives the round.
    AgentHoerrunde(AgentInboxStore& store, Umgebung& umgebung);
    ~AgentHoerrunde() override;

    const Zustand& zustand() const { return zustand_; }
    const QString& entwurf() const { return entwurf_; }
    // The round will listen again (restart pause, or the end of the speech output awaited).
    bool wartetAufNeustart() const;
    // A current item or a queued one.
    bool hatAktuelles() const;
    // The current id followed by the queued ones.
    QList<QUuid> offeneIDs() const;
    // The text last read to the end for the current item, without its session-name sentence.
    std::optional<QString> zuletztGelesenerText(const QUuid& id) const;
    // The agent panel's send-draft action reads these while the capture runs.
    bool aufnahmeAktiv() const { return aufnahmeAktiv_; }
    bool ausstehend() const { return ausstehend_; }
    void setNachlaufOffen(bool offen) { nachlaufOffen_ = offen; }

    // Queue: an announced item (once in the round's life), the items of an ended pause.
    void einreihen(const QUuid& id);
    void nachholen(const QList<QUuid>& ids);

    // Outcome requests and outside operations.
    void anfordern(const Folge& folge);
    void sofortAnfordern(const Folge& folge);
    void beenden(bool still);
    void entfernen(const QSet<QUuid>& ids);
    QList<QUuid> pausieren();
    void panelGeschlossen();

Q_SIGNALS:
    // What the round reports.
    void zustandGeaendert(const AgentHoerrunde::Zustand& zustand);
    void entwurfGeaendert(const QString& entwurf);
    void uebergabeGemeldet(const QUuid& id, const QString& entwurf);
    void abschlussGemeldet(const QUuid& id);
    void bedenkzeitGemeldet(const QUuid& id, std::optional<Duration> dauer);
    void pauseGewuenscht(const QList<QUuid>& ids);
    void sicherungGemeldet(const QUuid& id, const QString& entwurf);
    void verwerfungGemeldet(const QUuid& id);
    void zuwachsGemeldet(const QUuid& id, const QString& text);
    void gelesenGemeldet(const QUuid& id, std::optional<quint64> fingerabdruck);

private:
    class Hoerer;
    struct Endbefehl {
        bool senden = false;
        bool pause = false;
        QString wortlaut;
        bool gesperrt = false;
        bool ueberspringen = false;
    };
    struct ErkannterEndbefehl {
        std::optional<QString> davor;
        Endbefehl befehl;
    };
    struct Gelesen {
        QString text;
        QString rumpf;
    };
    struct Zustellkontext {
        QUuid id;
        int lauf = 0;
        bool freigabe = false;
        QString text;
        std::optional<QString> choiceId;
        QString nachlauf;
    };
    // What follows once the text to read is ready: the item's first reading (with the fingerprint
    // of what it says) or a repetition asked for by voice.
    struct Vorlesung {
        enum class Art { erstmals, erneut };
        Art art = Art::erstmals;
        std::optional<quint64> fingerabdruck;
    };

    // Published state.
    void setZustand(const Zustand& zustand);
    void setEntwurf(const QString& entwurf);

    // Queue and items.
    std::optional<AgentInboxItem> element(const QUuid& id) const;
    bool nochOffen(const AgentInboxItem& item) const;
    void naechstesStarten();
    void pruefTerminPlanen();
    void abschliessen(bool uebergeben, bool abgeschlossen);
    void zuruecksetzen();
    void zurueckstellen(const QUuid& id);

    // Reading and the start of listening.
    void beginnen(const AgentInboxItem& item);
    void lesen(const QUuid& id, int lauf);
    void vorleseTextBereiten(const QUuid& id, bool mehr, int lauf, const Vorlesung& vorlesung);
    void vorleseTextBereit(const QUuid& id, int lauf, const Vorlesung& vorlesung, const Gelesen& gelesen);
    Gelesen paarBauen(const AgentInboxItem& item, const std::optional<QString>& name, bool mehr,
                      AgentVorleseUmfang umfang, const std::optional<QString>& kurzfassung) const;
    void kurzfassungDa(const QUuid& id, int lauf, bool mehr, const std::optional<QString>& name,
                       AgentVorleseUmfang umfang, const std::optional<QString>& kurzfassung,
                       const Vorlesung& vorlesung);
    void nachLesen(bool ok, const QUuid& id, int lauf, std::optional<quint64> fingerabdruck,
                   const Gelesen& gelesen);
    void zuhoerenOderAbschliessen(const QUuid& id, bool gelesen);
    void nachAusgabeZuhoeren(const QUuid& id, bool nachfrage);
    bool erwartetAntwort(const AgentInboxItem& item) const;
    void zuhoeren(const QUuid& id, bool nachfrage, int lauf);

    // Dictated segments.
    void segmentErhalten(const QString& text, int lauf);
    void sprachAktivitaet(int lauf);

    // Listening timers and the silence decision.
    void terminAbbrechen(TerminPtr& termin);
    // One of the round's timed steps on the main queue after `nach`, while the round lives.
    TerminPtr planen(Duration nach, void (AgentHoerrunde::*schritt)(int lauf), int lauf);
    void bereitTerminPlanen(int lauf);
    void bereitFristAbgelaufen(int lauf);
    void aufnahmeIstBereit(int lauf, bool nachfrage);
    void aufnahmeAusgefallen(int lauf);
    void stilleTerminPlanen(int lauf, Duration nach);
    void fristTerminPlanen(int lauf, Duration nach);
    void fristAbgelaufen(int lauf);
    void bedenkzeitStarten(const QUuid& id, int lauf);
    void bedenkzeitBeenden();
    void stilleErreicht(int lauf);
    bool kommandoGilt(std::optional<AgentKommandowort> wort, const QString& text, const QUuid& id) const;
    std::optional<ErkannterEndbefehl> endbefehlErkennen(const QString& text,
                                                        std::optional<AgentKommandowort> wort,
                                                        const std::optional<QString>& sendenRest) const;
    Folge folgeAusEndbefehl(bool senden, bool pause, const Folge& ersatz) const;
    void endbefehlAusfuehren(bool senden, bool pause);
    void rueckfrageStellen(int lauf);
    void rueckfrageGesprochen(int lauf);
    void nachRueckfrage(int lauf);
    void ansageAbbrechen();
    void neustartPlanen(const QUuid& id, bool nachfrage);
    void neustartFaellig(int lauf, const QUuid& id, bool nachfrage);
    Duration sprechpause() const;

    // The outcome step and what follows it.
    void aufnahmeEnde(int lauf, bool sofort);
    void neustartEinmal(const AgentInboxItem& item, bool ansageBeteiligt);
    // A prompt of the round in its language.
    QString ansage(const QString& deutsch) const;
    void zustellungBeendet(Zustellung zustellung, const Zustellkontext& kontext);
    void nachZustellungsAnsage(int lauf, Zustellung zustellung, const QUuid& id);
    void pausiertAnsagen(const std::optional<QUuid>& id);
    void pauseWuenschen(const std::optional<QUuid>& id);
    void entwurfSichern(const QUuid& id);
    void nachAnsageAbschliessen(int lauf, bool uebergeben);
    void erneutVorlesen(const QString& text, const QString& rumpf, const QUuid& id, int lauf);
    void nachWiederholung(bool fertig, int lauf, const Gelesen& gelesen, const QUuid& id);
    void nachFolgeRueckfrage(bool fertig, int lauf, const QUuid& id);
    bool angefordertIst(std::initializer_list<Folge::Art> arten) const;

    QPointer<AgentInboxStore> store_;
    Umgebung& umgebung_;

    Zustand zustand_;
    QString entwurf_;

    QList<QUuid> schlange_;
    QSet<QUuid> gemeldet_;
    QSet<QUuid> nachgeholt_;
    std::optional<QUuid> nachAbschlussVorn_;
    TerminPtr pruefTermin_;

    std::optional<QUuid> aktuell_;
    std::optional<QString> sprache_;
    int lauf_ = 0;
    std::optional<Gelesen> zuletztGelesen_;
    bool wartetAufAusgabe_ = false;

    bool aufnahmeAktiv_ = false;
    bool aufnahmeBereit_ = false;
    bool sprachSignal_ = false;
    bool ausstehend_ = false;
    bool nachlaufOffen_ = false;
    QString spaeterNachlauf_;
    bool inNachfrage_ = false;
    bool inFreigabe_ = false;
    bool rueckfrageGestellt_ = false;
    int segmentGeduld_ = 0;

    std::optional<Folge> angefordert_;
    std::optional<Endbefehl> endbefehl_;
    bool pauseNachSenden_ = false;
    bool stillNachPause_ = false;
    bool zustellungLaeuft_ = false;

    TerminPtr stilleTermin_;
    TerminPtr fristTermin_;
    bool fristVorbei_ = true;
    std::optional<QString> warteVorgemerkt_;
    bool warteGenutzt_ = false;
    std::optional<QString> entwurfBeiBedenkzeit_;
    bool bedenkzeitGemeldet_ = false;
    TerminPtr bereitTermin_;
    bool neustartGenutzt_ = false;
    TerminPtr neustartTermin_;

    bool inAnsage_ = false;
    bool ansageBeimAusfall_ = false;
    QString entwurfBeiAnsage_;
};

} // namespace zv
