#pragma once
// The one coordinator of agent mode: owns the inbox, the three integrations and the socket the
// companion talks to, follows the agent-mode switch, takes hook events in and publishes what the
// agent panel, the menu and the settings page show. Main thread only.
#include "agent/AgentHeldRequests.h"
#include "agent/AgentHoerrunde.h"
#include "agent/AgentInboxStore.h"
#include "agent/AgentIntake.h"
#include "agent/AgentLoopAnschluesse.h"
#include "agent/AgentModeSettings.h"
#include "agent/AgentNotificationGate.h"
#include "agent/AgentSessionNames.h"
#include "agent/AgentSocketServer.h"
#include "agent/AgentSprechfassung.h"
#include "agent/AgentText.h"
#include "agent/wire/AgentHookEvent.h"
#include "agent/wire/AgentReply.h"
#include "agent/wire/AgentRequest.h"
#include "audio/OwnMicrophoneUse.h"
#include "diagnostics/TelemetryCodes.h"
#include "diagnostics/TelemetryEvent.h"
#include "diagnostics/TelemetrySink.h"
#include "foundation/Task.h"
#include "models/AgentSettings.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QUrl>
#include <QUuid>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <variant>

namespace zv {

class AgentIntegrations;
class AgentVorleser;
class DispatchQueue;
class FileWatcher;
class MicrophoneOccupancy;
class SettingsStore;
class UserDefaults;

// The German user text for a receiver that could not start.
QString empfaengerFehlerText(const AgentSocketStartError& error);

class AgentLoopManager : public QObject,
                         public AgentNotificationGate,
                         private OwnMicrophoneUse,
                         private AgentHoldPeer {
    Q_OBJECT
    Q_PROPERTY(bool eingangAktiv READ eingangAktiv NOTIFY eingangAktivChanged)
    Q_PROPERTY(std::optional<QString> empfaengerFehler READ empfaengerFehler NOTIFY empfaengerFehlerChanged)
    Q_PROPERTY(QList<QUuid> entwurfUebergaben READ entwurfUebergaben NOTIFY entwurfUebergabenChanged)
    Q_PROPERTY(bool handEntwurfWartet READ handEntwurfWartet NOTIFY handEntwurfWartetChanged)
    Q_PROPERTY(QSet<QUuid> sendungenLaufend READ sendungenLaufend NOTIFY sendungenLaufendChanged)
    Q_PROPERTY(QSet<QUuid> sendeFehlschlaege READ sendeFehlschlaege NOTIFY sendeFehlschlaegeChanged)
    Q_PROPERTY(QString hoerrundeEntwurf READ hoerrundeEntwurf NOTIFY hoerrundeEntwurfChanged)
    Q_PROPERTY(std::optional<WallTime> hoerrundeBedenkzeitBis READ hoerrundeBedenkzeitBis NOTIFY
                   hoerrundeBedenkzeitBisChanged)
    Q_PROPERTY(
        std::optional<QString> mikrofonBelegtVon READ mikrofonBelegtVon NOTIFY mikrofonBelegtVonChanged)

public:
    struct Config {
        // The inbox; its persistence names the agent support folder (none: no folder).
        std::unique_ptr<AgentInboxStore> store;
        // The integrations of Claude Code, Codex and Grok Build.
        std::unique_ptr<AgentIntegrations> integrations;
        QString home;                     // the user's home folder
        UserDefaults* defaults = nullptr; // the switch, the settings and "agent." keys
    };

    // The telemetry, the dictation, the panel's presenter and the watcher of the agent tools'
    // files outlive the loop.
    AgentLoopManager(Config config, TelemetrySink& telemetrie, AgentDiktat& diktat,
                     AgentPanelAnschluss& presenter, FileWatcher& dateien, QObject* parent = nullptr);
    ~AgentLoopManager() override;

    AgentInboxStore& store() { return *store_; }
    AgentIntegrations& integrations() { return *integrations_; }
    AgentSessionNames& names() { return *names_; }
    AgentHeldRequests& heldRequests() { return *held_; }
    AgentModeSettings& einstellungen() { return einstellungen_; }
    const std::optional<QString>& verzeichnis() const { return verzeichnis_; }
    AgentSocketServer* server() const { return server_.get(); }

    // Published state.
    bool eingangAktiv() const { return eingangAktiv_; }
    const std::optional<QString>& empfaengerFehler() const { return empfaengerFehler_; }
    const QList<QUuid>& entwurfUebergaben() const { return entwurfUebergaben_; }
    bool handEntwurfWartet() const { return handEntwurfWartet_; }
    const QSet<QUuid>& sendungenLaufend() const { return sendungenLaufend_; }
    const QSet<QUuid>& sendeFehlschlaege() const { return sendeFehlschlaege_; }
    int eingangsGeneration() const { return eingangsGeneration_; }
    bool persistenzGeladen() const { return persistenzGeladen_; }

    // Queries.
    int wartendeUebersicht() const;
    // Whether agent mode is in the middle of something an update must not cut off: a question or
    // permission request waiting, a held stop hook, a message on its way, a voice round that is
    // not idle, or an answer being typed in the panel.
    bool agentBeschaeftigt() const;
    // Agent mode switched on, an integration installed and a socket server running.
    bool agentModusBereit() const;

    // Clean-up after items left the inbox.
    void elementeEntfernt(const QList<QUuid>& ids);
    // The short spoken versions of the agents' final messages.
    AgentSprechfassungsAbruf& sprechfassungen() { return *sprechfassungen_; }
    void uebergabenEntfernen(const QSet<QUuid>& ids);
    void setEingeklappterEntwurf(std::optional<QUuid> id);
    const std::optional<QUuid>& eingeklappterEntwurf() const { return eingeklappterEntwurf_; }
    // The item whose answer editor the panel has open (it keeps agent mode busy).
    void setHandEditorElement(std::optional<QUuid> id) { handEditorElement_ = id; }
    const std::optional<QUuid>& handEditorElement() const { return handEditorElement_; }

    // Mutes and drafts, as the agent panel uses them.
    void projektStummSchalten(bool stumm, const AgentInboxItem& item);
    void sessionStummSchalten(bool stumm, const AgentInboxItem& item);
    // Applies the mute lists to what waits or is being read now.
    void stummAnwenden();
    // Appends the item's id to the handed-over drafts when it still carries a draft.
    void entwurfUebergeben(const QUuid& id);
    // The next handed-over draft (without an id) or that of the item, taken out of the list.
    std::optional<std::pair<QUuid, QString>> uebergabeAbholen(const std::optional<QUuid>& id = std::nullopt);
    bool rundeBeiElement(const QUuid& id) const;
    // What the voice round is doing.
    const AgentHoerrunde::Zustand& hoerrunde() const { return hoerrunde_; }
    void setHoerrunde(const AgentHoerrunde::Zustand& value);
    void uebergabeBereinigen(const QUuid& id);
    void eingeklappteUebergeben();

    // Lifecycle: started once at launch, follows "settings.agentModusAktiv" from then on.
    void inBetriebNehmen();
    void einstellungenGeaendert();
    // Whether queued switch transitions still run; umschaltungenFertig() follows their last.
    bool umschaltungLaeuft() const { return transitionRunning_; }
    void inboxLaden();
    void empfangBeenden();
    // At termination: requests still open end cancelled, and the inbox file is written before
    // this returns (waiting at most 2 s for the write).
    void herunterfahren();

    // Removes the agent integrations: receiving stops, the inbox is wiped, the three tools are
    // unregistered and, once none is installed, the agent support folder is cleared; then
    // integrationEntfernt() follows.
    void integrationEntfernen();
    // The settings page's removal, after it switched the agent mode off: the switch counts as
    // applied, and the removal runs behind any mode change already under way.
    void integrationEntfernenNachAbschalten();
    // One telemetry event per integration whose status is a failure with a reason.
    void integrationsFehlerMelden();
    bool entfernenLaeuft() const { return entfernenLaeuft_; }

    // Receiving.
    void empfaengerStarten();
    void eingangAktivAktualisieren();
    // A hook event as the socket read it (none: not a JSON object) through the intake; `karte`
    // hears once what card it became (none: no card), before the card is announced.
    using KarteFertig = std::function<void(const std::optional<AgentInboxItem>& karte)>;
    void hookEreignisAnnehmen(const std::optional<wire::AgentHookEvent>& event, const QString& adapter,
                              KarteFertig karte) override;

    // The user's answer to a waiting question or permission request, as the final reply on its
    // connection. True when it was taken for delivery; `fertig` then hears whether it went out.
    bool antwortSenden(const QUuid& itemId, const QString& text, const std::optional<QString>& choiceId,
                       std::function<void(bool)> fertig = {});
    // The user's reply as the held stop's answer, with the hands-free reading instruction.
    void stopBeantworten(AgentHeldRequest& stop, const QString& text, bool gesprochen,
                         std::function<void(bool)> fertig);

    // The user went on in a session: its finished and failed cards are cleared.
    void sessionWeitergezogen(const QString& sessionId, const QString& adapter,
                              const std::optional<QString>& turnId);
    // Pausing: by hand (`ausgeblendet`: the panel was closed) or while another program holds the
    // microphone. A pause stops what talks to the user, lets held stops go and keeps waiting
    // permission requests alive (or, with the panel closed, sends them back); `ids` are kept for
    // the catch-up.
    void pauseBeginnen(AgentPauseGrund grund, bool ausgeblendet, QList<QUuid> ids = {});
    // Ends the pause for `grund` (none: every reason); the catch-up follows unless it was hidden.
    void pauseBeenden(std::optional<AgentPauseGrund> grund = std::nullopt);
    // The menu's and the panel's toggle.
    void pauseUmschaltenManuell();
    void nachholenStarten(bool ansageAuchOhneNeues = true, bool mitAnsage = true);

    // The further peers of the voice round: the reader-aloud, the settings store and the watch of
    // other programs' microphone use. Each may stay unset (nothing is read aloud).
    void vorleserVerbinden(AgentVorleser* vorleser);
    void mikrofonBelegungVerbinden(MicrophoneOccupancy* belegung);
    AgentDiktat& diktat() const { return diktat_; }
    AgentPanelAnschluss& presenter() const { return presenter_; }

    // The one voice round, created on first use with its environment and callbacks.
    AgentHoerrunde* hoerrundeLauf();
    bool hoerrundeAngelegt() const { return runde_ != nullptr; }
    const QString& hoerrundeEntwurf() const { return hoerrundeEntwurf_; }
    const std::optional<WallTime>& hoerrundeBedenkzeitBis() const { return hoerrundeBedenkzeitBis_; }
    // The round's environment, as it is handed to the round (tests call it directly).
    AgentHoerrunde::Umgebung& hoerrundeUmgebung();
    // Ends the voice round; with `abschliessen` the catch-up of its open items ends too.
    void hoerrundeAbbrechen(bool still, bool abschliessen);
    // Replaces the item's draft with a hand-typed one; an empty one withdraws its hand-over.
    void handEntwurfSetzen(const QUuid& id, const QString& text);
    // The draft the round takes over after a pause; its hand-over is withdrawn.
    std::optional<QString> pausenEntwurf(const QUuid& id);
    // Whether an item remembered for the catch-up is still worth reading.
    bool nachholGueltigPruefen(const AgentInboxItem& item) const;
    // Reads one item aloud because the user asked for it.
    void vorlesenAufWunsch(const AgentInboxItem& item);
    // Opens the agent panel (focused on the item once the inbox is loaded).
    void panelOeffnen(const std::optional<QUuid>& itemId = std::nullopt);
    // The agent shortcut: the first open request, or no item.
    void panelPerTaste();
    const std::optional<QUuid>& wartenderPanelFokus() const { return wartenderPanelFokus_; }
    // What the desktop notifications ask before an agent item is posted or shown in front: a
    // pause mutes them; an item is notifiable while it is in the inbox, agent mode is ready and
    // it is not muted.
    bool agentNotificationsMuted() const override;
    bool agentItemStillNotifiable(const QUuid& itemID) const override;

    // Microphone watch and agent captures.
    void mikrofonWacheAktualisieren();
    void mikrofonBelegungGemeldet(std::optional<QString> appName, bool belegt);
    bool mikrofonWacheLaeuft() const { return mikrofonWacheLaeuft_; }
    const std::optional<QString>& mikrofonBelegtVon() const { return mikrofonBelegtVon_; }
    bool eigeneMikrofonNutzung() const;
    bool agentAufnahmeLaeuft() const;
    void agentAufnahmeBeenden();
    // A reply into a running Codex session, through Codex's own queue.
    void codexNachrichtSenden(const QUuid& itemId, const QString& text, bool ausRunde, bool zaehlen,
                              std::function<void(bool)> fertig);

    // The user's answer as a message into the item's running session; `fertig` hears on the main
    // thread whether it was delivered. `gesprochen`: the answer was spoken in the voice round.
    void nachrichtAntworten(const QUuid& itemId, const QString& text, bool gesprochen,
                            std::function<void(bool)> fertig);
    // `zaehlen`: the attempt and its outcome are counted.
    void nachrichtSenden(const QUuid& itemId, const QString& text, bool gesprochen, bool zaehlen,
                         std::function<void(bool)> fertig);
    // Writes a session message to the known messaging socket, else to the one the session's record
    // names now (never the same socket twice). Blocking; runs off the main thread.
    static bool sessionSocketSenden(const std::optional<QString>& pfad, const QByteArray& bytes,
                                    const QString& sessionId, const QString& home);
    // The language agent speech uses for the item.
    QString elementSprache(const AgentInboxItem& item) const;
    // The language of a reply to the item: the one recognised in the answer itself, else the
    // item's. Every reply path prefixes the answer in it.
    QString antwortSprache(const AgentInboxItem& item, const QString& antwort) const;

    // What the agent panel's cards call.
    // Opens the session of the item in the Claude desktop app through its fixed deep link (the host
    // session id percent-encoded). Once the link is made, a waiting permission request of the item
    // is cancelled as opened in the session and its held stop released, before the link is handed
    // on: the user answers in the session. True when the link opened.
    bool inClaudeOeffnen(const AgentInboxItem& item);
    // The deep link of a host session id; none when the id is empty or the link is not valid.
    static std::optional<QUrl> sessionLink(const QString& hostSessionId);
    // What opens a link outside the app (the application object connects it); none: nothing opens.
    void linkOeffnerVerbinden(AgentLinkOeffner* oeffner) { linkOeffner_ = oeffner; }
    // Withdraws a question still waiting for the item, then removes the item.
    void erledigen(const AgentInboxItem& item) { held_->frageVerwerfen(item.id); }
    // A typed answer: a held stop hook's reply while its deadline runs, else a message into the
    // session. A blank text does nothing.
    void gehaltenAntwortSenden(const QUuid& itemId, const QString& text, std::function<void(bool)> fertig);
    void handEntwurfWartetAktualisieren() { setEingeklappterEntwurf(eingeklappterEntwurf_); }

    // Session follow-ups.
    QString stummArt(const AgentInboxItem& item) const;

Q_SIGNALS:
    // Every announced card (the announcing step of the manager).
    void kartenMeldung(const AgentInboxItem& card);
    // The ids of items that left the inbox.
    void elementeEntferntMeldung(const QList<QUuid>& ids);
    // An announced item passed the notification rules: its system notification (with its
    // session's name) is due.
    void benachrichtigungFaellig(const AgentInboxItem& item, const std::optional<QString>& sessionName);
    // The reader-aloud began an output: other programs' audio should fall silent for the round.
    void rundenStilleGewuenscht();
    // The loop shuts down: the silence ends at once.
    void rundenStilleBeendet();
    // Agent mode came on: the desktop is asked once for permission to post notifications.
    void benachrichtigungenGebraucht();
    // The integrations were removed: the notifications of the wiped items go from the desktop.
    void benachrichtigungenZurueckziehen(const QList<QUuid>& ids);
    // The queued switch transitions have all finished.
    void umschaltungenFertig();
    // A removal of the integrations has finished.
    void integrationEntfernt();
    void eingangAktivChanged();
    void empfaengerFehlerChanged();
    void entwurfUebergabenChanged();
    void handEntwurfWartetChanged();
    void sendungenLaufendChanged();
    void sendeFehlschlaegeChanged();
    void hoerrundeChanged();
    void hoerrundeEntwurfChanged();
    void hoerrundeBedenkzeitBisChanged();
    void mikrofonBelegtVonChanged();

private:
    // The microphone watch asks whether an agent capture holds the microphone.
    bool recordsNow() const override { return eigeneMikrofonNutzung(); }
    // The language recognised in `text` (two lower-case letters); none without a reader-aloud or
    // without a confident answer.
    std::optional<QString> spracheVon(const QString& text) const;
    enum class Uebergang { ein, aus };

    void setEingangAktiv(bool value);
    void setEmpfaengerFehler(std::optional<QString> value);
    void agentModusAnwenden();
    void moduswechselPlanen(Uebergang uebergang, bool bereinigen);
    void naechsterUebergang();
    Task<void> uebergangAusfuehren(Uebergang uebergang, bool bereinigen);
    Task<void> agentModusEin();
    Task<void> agentModusAus(bool bereinigen);
    // A Codex without a queue for its threads takes no spoken replies into a running session.
    Task<void> codexNachrichtPruefen();
    Task<void> integrationenAbmelden();
    void integrationsBefundMelden();
    bool einInstallerInstalliert() const;
    void record(const TelemetryEvent& event) const;
    void count(TelemetryCounter counter) const;
    // What a hook event became, followed up: a card is announced (after `karte` heard it).
    void ereignisAuswerten(const AgentIntake::Outcome& outcome, const KarteFertig& karte);
    // What held requests ask of the loop.
    void melden(const AgentInboxItem& item) override;
    bool gemeldet(const QUuid& id) const override { return gemeldeteElemente_.contains(id); }
    void sessionWeitergezogen(const QString& sessionId, const QString& adapter) override {
        sessionWeitergezogen(sessionId, adapter, std::nullopt);
    }
    void ausRundeNehmen(const QSet<QUuid>& ids) override { hoerrundeLauf()->entfernen(ids); }
    void antwortErgebnis(const QUuid& itemId, const QString& text, const std::optional<QString>& adapter,
                         bool ok);
    // Counts the attempt when asked, clears the item's last failure and marks it as sending; returns the
    // adapter the result is counted under.
    // One reply on its way to a session: what its result is recorded under.
    struct Zustellung {
        QUuid itemId;
        QString text;
        std::optional<QString> adapter;
        TelemetryEvent::AgentReplyPath weg = TelemetryEvent::AgentReplyPath::socket;
    };
    std::optional<QString> zustellungBeginnen(const AgentInboxItem& item, bool zaehlen);
    // The queue that writes replies into sessions (made on first use).
    DispatchQueue& zustellQueue();
    void zustellungErgebnis(const Zustellung& zustellung, bool ok);
    void setSendungenLaufend(QSet<QUuid> value);
    // The held stop's answer went out (true) or the reply falls back to a session message (false).
    bool stopAntwortErgebnis(const QUuid& itemId, const QString& text, bool ok);
    void setSendeFehlschlaege(QSet<QUuid> value);
    void rundeZustand(const AgentHoerrunde::Zustand& zustand);
    void rundeBedenkzeit(const QUuid& itemId, std::optional<Duration> bedenkzeit);
    void setHoerrundeEntwurf(const QString& value);
    void setMikrofonBelegtVon(std::optional<QString> value);

    std::unique_ptr<AgentInboxStore> store_;
    std::unique_ptr<AgentIntegrations> integrations_;
    // The agent tools' session files are read on this queue.
    std::shared_ptr<DispatchQueue> sitzungsQueue_;
    std::unique_ptr<AgentSessionNames> names_;
    std::unique_ptr<AgentIntake> intake_;
    std::optional<QString> verzeichnis_;
    QString home_;
    UserDefaults* defaults_ = nullptr;
    AgentModeSettings einstellungen_;
    TelemetrySink& telemetrie_;
    AgentDiktat& diktat_;
    AgentPanelAnschluss& presenter_;

    bool eingangAktiv_ = false;
    std::optional<QString> empfaengerFehler_;
    std::unique_ptr<AgentSocketServer> server_;
    QSet<QUuid> gemeldeteElemente_;
    std::optional<bool> letzterZustand_;
    bool persistenzGeladen_ = false;
    QMetaObject::Connection defaultsObserver_;
    bool gestartet_ = false;
    bool entfernenLaeuft_ = false;
    int eingangsGeneration_ = 0;
    std::unique_ptr<AgentSprechfassungsAbruf> sprechfassungen_ = std::make_unique<AgentSprechfassungsAbruf>();
    QList<QUuid> entwurfUebergaben_;
    std::optional<QUuid> eingeklappterEntwurf_;
    bool handEntwurfWartet_ = false;
    std::optional<QUuid> handEditorElement_;
    QSet<QUuid> sendungenLaufend_;
    AgentHoerrunde::Zustand hoerrunde_;
    QSet<QUuid> sendeFehlschlaege_;
    std::unique_ptr<AgentHeldRequests> held_;
    // What the voice round asks of the world, answered from this loop (in the round's own file).
    class Rundenumgebung final : public AgentHoerrunde::Umgebung {
    public:
        explicit Rundenumgebung(AgentLoopManager& manager) : m_(manager) {}

        bool pipelineFrei() override;
        std::optional<QString> sessionName(const AgentInboxItem& item) override;
        AgentVorleseUmfang vorleseUmfang() override;
        Duration hoerPause() override;
        Duration wartezeit() override;
        Duration bedenkzeit() override;
        std::optional<QString> sprache(const AgentInboxItem& item) override;
        void vorlesen(const QString& text, std::optional<QUuid> itemId, std::optional<QString> sprache,
                      std::function<void(bool)> fertig) override;
        void vorlesenStoppen() override;
        bool starteAufnahme(std::shared_ptr<AgentAufnahmeHoerer> hoerer) override;
        void stoppeAufnahme() override;
        void senden(const AgentInboxItem& item, const QString& text, std::optional<QString> choiceId,
                    std::function<void(AgentHoerrunde::Zustellung)> fertig) override;
        void zeigePanel(const QUuid& id) override;
        AgentHoerrunde::TerminPtr planen(Duration nach, Job aktion) override;
        bool gehalten(const QUuid& id) override;
        bool vorlesenVerdraengt() override;
        bool vonHandInArbeit(const QUuid& id) override;
        std::optional<Duration> restzeit(const QUuid& id) override;
        void kiFassung(const AgentInboxItem& item, bool mehr, std::optional<QString> sprache,
                       std::function<void(std::optional<QString>)> fertig) override;
        void kiVorbereiten(const AgentInboxItem& item, std::optional<QString> sprache) override;
        std::optional<QString> pausenEntwurf(const QUuid& id) override;
        bool nachholGueltig(const QUuid& id) override;
        void nachholEntfaellt(const QUuid& id) override;
        bool ansageBeginnt() override;
        void ansageEndet(AgentDiktat::Schritt aktion) override;
        void wennAufnahmeBereit(AgentDiktat::Schritt aktion) override;
        bool aufnahmeVerdraengt() override;
        void wennAufnahmeAusfaellt(AgentDiktat::Schritt aktion) override;
        bool mikrofonLebt() override;
        void nachAusgabe(Job aktion) override;

    private:
        AgentLoopManager& m_;
    };
    std::unique_ptr<AgentHoerrunde::Umgebung> rundenUmgebung_;
    std::unique_ptr<AgentHoerrunde> runde_;
    QString hoerrundeEntwurf_;
    std::optional<WallTime> hoerrundeBedenkzeitBis_;
    QPointer<AgentVorleser> vorleser_;
    AgentLinkOeffner* linkOeffner_ = nullptr;
    QPointer<MicrophoneOccupancy> mikrofonBelegung_;
    bool mikrofonWacheLaeuft_ = false;
    std::optional<QString> mikrofonBelegtVon_;
    std::optional<QUuid> wartenderPanelFokus_;

    // Switch transitions run one after the other, in the order the switch changed.
    std::deque<std::pair<Uebergang, bool>> uebergaenge_;
    bool transitionRunning_ = false;
    // Removals the settings page asked for while a transition ran; they follow its end.
    int entfernenNachUmschaltung_ = 0;

    std::shared_ptr<DispatchQueue> zustellQueue_;
    TaskScope scope_; // last: its frames go before the members they use
};

} // namespace zv
