#pragma once
// The one coordinator of agent mode: follows the agent-mode switch (setting the integrations up,
// starting and stopping the receiver), owns the socket the companion talks to and the parts that
// take its traffic in (the intake, the held requests, the deliveries of answers, the announcing),
// makes the voice round and wires it to them, and answers what the panel, the menu, the settings
// page and the update check ask of agent mode as a whole. Main thread only.

#include "agent/AgentAnnouncer.h"
#include "agent/AgentCardFacts.h"
#include "agent/AgentHeldRequests.h"
#include "agent/AgentInboxStore.h"
#include "agent/AgentLoopParts.h"
#include "agent/AgentModeSettings.h"
#include "agent/AgentNotificationGate.h"
#include "foundation/StateOf.h"
#include "foundation/Task.h"

#include <QObject>
#include <deque>
#include <memory>

namespace zv {

class AgentDraftHandovers;
class AgentIntake;
class AgentIntegrations;
class AgentPanelActions;
class AgentPauses;
class AgentReceiver;
class AgentReplyDelivery;
class AgentRoundEnvironment;
class AgentSprechfassungsAbruf;
class DispatchQueue;
class FileWatcher;
class TelemetrySink;
class UserDefaults;

class AgentLoopManager : public QObject,
                         public AgentNotificationGate,
                         private AgentHoldPeer,
                         private AgentRoundPeer {
    Q_OBJECT
    Q_PROPERTY(bool eingangAktiv READ eingangAktiv NOTIFY eingangAktivChanged)
    Q_PROPERTY(std::optional<WallTime> hoerrundeBedenkzeitBis READ hoerrundeBedenkzeitBis NOTIFY
                   hoerrundeBedenkzeitBisChanged)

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
                     AgentPanelAnschluss& presenter, FileWatcher& fileWatcher, QObject* parent = nullptr);
    ~AgentLoopManager() override;

    // The parts of agent mode.
    AgentInboxStore& store() { return *store_; }
    AgentIntegrations& integrations() { return *integrations_; }
    AgentSessionNames& names() { return *names_; }
    AgentHeldRequests& heldRequests() { return *held_; }
    AgentReplyDelivery& delivery() { return *delivery_; }
    AgentDraftHandovers& drafts() { return *drafts_; }
    AgentAnnouncer& announcer() { return *announcer_; }
    AgentPauses& pauses() { return *pauses_; }
    AgentPanelActions& panelActions() { return *panelActions_; }
    AgentReceiver& receiver() { return *receiver_; }
    const AgentModeSettings& modeSettings() const { return modeSettings_; }
    // The short spoken versions of the agents' final messages.
    AgentSprechfassungsAbruf& sprechfassungen() { return *sprechfassungen_; }

    // Agent mode is ready and receiving.
    bool eingangAktiv() const { return eingangAktiv_; }
    // What the voice round does and the end of its think time (its draft is in the cards' facts).
    const AgentHoerrunde::Zustand& hoerrunde() const override { return state_.hoerrunde; }
    const std::optional<WallTime>& hoerrundeBedenkzeitBis() const { return hoerrundeBedenkzeitBis_; }
    // What the agent panel's cards show beside the inbox, now.
    AgentCardFacts cardFacts() const;

    // The number of agent sessions that wait for the user.
    int wartendeUebersicht() const;
    // Whether agent mode is in the middle of something an update must not cut off: a question or
    // permission request waiting, a held stop hook, a message on its way, a voice round that is
    // not idle, or an answer being typed in the panel.
    bool agentBeschaeftigt() const;
    // Agent mode switched on, an integration installed and a socket server running.
    bool agentModusBereit() const override;

    // Started once at launch; follows "settings.agentModusAktiv" from then on.
    void inBetriebNehmen();
    void inboxLaden();
    void empfaengerStarten();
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

    // The one voice round, made on first use with its environment and wired to agent mode.
    AgentHoerrunde& hoerrundeLauf() override;
    // Ends the voice round; with `abschliessen` the catch-up of its open items ends too.
    void hoerrundeAbbrechen(bool still, bool abschliessen);

    // The peers the application connects once they exist (each may stay unset: nothing is read
    // aloud, no other program's microphone use pauses, no link opens).
    void vorleserVerbinden(AgentVorleser* vorleser);
    void mikrofonBelegungVerbinden(MicrophoneOccupancy* belegung);
    void linkOeffnerVerbinden(AgentLinkOeffner* oeffner) { later_.linkOpener = oeffner; }

    // What the desktop notifications ask before an agent item is posted or shown in front: a
    // pause mutes them; an item is notifiable while it is in the inbox, agent mode is ready and
    // it is not muted.
    bool agentNotificationsMuted() const override;
    bool agentItemStillNotifiable(const QUuid& itemID) const override;

Q_SIGNALS:
    void eingangAktivChanged();
    void hoerrundeChanged();
    void hoerrundeEntwurfChanged();
    void hoerrundeBedenkzeitBisChanged();
    // Something of cardFacts() changed.
    void cardFactsChanged();
    // Agent mode came on: the desktop is asked once for permission to post notifications.
    void benachrichtigungenGebraucht();
    // The integrations were removed: the notifications of the wiped items go from the desktop.
    void benachrichtigungenZurueckziehen(const QList<QUuid>& ids);
    // The loop shuts down: the silence of other audio ends at once.
    void rundenStilleBeendet();
    // The queued switch transitions have all finished.
    void umschaltungenFertig();
    // A removal of the integrations has finished.
    void integrationEntfernt();

private:
    enum class Uebergang { ein, aus };

    // What held requests ask of the loop.
    void hookEreignisAnnehmen(const std::optional<wire::AgentHookEvent>& event, const QString& adapter,
                              std::function<void(const std::optional<AgentInboxItem>&)> karte) override {
        announcer_->takeEvent(event, adapter, std::move(karte));
    }
    void melden(const AgentInboxItem& item) override { announcer_->melden(item); }
    bool gemeldet(const QUuid& id) const override { return announcer_->gemeldet(id); }
    void sessionWeitergezogen(const QString& sessionId, const QString& adapter) override {
        announcer_->sessionWeitergezogen(sessionId, adapter, std::nullopt);
    }
    void dropFromRound(const QSet<QUuid>& ids) override { hoerrundeLauf().entfernen(ids); }
    // What the parts ask of the round.
    std::optional<QString> zuletztGelesenerText(const QUuid& id) const override;

    void elementeEntfernt(const QList<QUuid>& ids);
    void einstellungenGeaendert();
    void agentModusAnwenden();
    void moduswechselPlanen(Uebergang uebergang, bool bereinigen);
    void naechsterUebergang();
    Task<void> uebergangAusfuehren(Uebergang uebergang, bool bereinigen);
    Task<void> agentModusEin();
    Task<void> agentModusAus(bool bereinigen);
    // A Codex without a queue for its threads takes no spoken replies into a running session.
    Task<void> codexNachrichtPruefen();
    Task<void> integrationenAbmelden();
    void eingangAktivAktualisieren();
    void setEingangAktiv(bool value);

    struct State {
        bool persistenzGeladen = false;
        // Switch transitions run one after the other, in the order the switch changed.
        std::deque<std::pair<Uebergang, bool>> transitions;
        bool umschaltungLaeuft = false;
        // Removals the settings page asked for while a transition ran; they follow its end.
        int removalsAfterSwitch = 0;
        bool entfernenLaeuft = false;
        std::optional<bool> letzterZustand;
        bool gestartet = false;
        std::unique_ptr<AgentRoundEnvironment> umgebung;
        std::unique_ptr<AgentHoerrunde> runde;
        // What the round reported last.
        AgentHoerrunde::Zustand hoerrunde;
    };

    std::unique_ptr<AgentInboxStore> store_;
    std::unique_ptr<AgentIntegrations> integrations_;
    std::optional<QString> verzeichnis_;
    UserDefaults* defaults_;
    AgentModeSettings modeSettings_;
    TelemetrySink& telemetrie_;
    AgentDiktat& diktat_;
    AgentPanelAnschluss& presenter_;
    AgentLaterPeers later_;
    // The agent tools' session files are read on this queue.
    std::shared_ptr<DispatchQueue> sessionsQueue_;
    std::unique_ptr<AgentSprechfassungsAbruf> sprechfassungen_;
    std::unique_ptr<AgentSessionNames> names_;
    std::unique_ptr<AgentIntake> intake_;
    std::unique_ptr<AgentHeldRequests> held_;
    std::unique_ptr<AgentDraftHandovers> drafts_;
    std::unique_ptr<AgentReplyDelivery> delivery_;
    std::unique_ptr<AgentAnnouncer> announcer_;
    std::unique_ptr<AgentPauses> pauses_;
    std::unique_ptr<AgentPanelActions> panelActions_;
    std::unique_ptr<AgentReceiver> receiver_;

    bool eingangAktiv_ = false;
    QString hoerrundeEntwurf_;
    std::optional<WallTime> hoerrundeBedenkzeitBis_;
    QMetaObject::Connection defaultsObserver_;
    State state_;
    TaskScope scope_; // last: its frames go before the members they use
    template <class Part> friend auto& test::stateOf(Part& part);
};

} // namespace zv
