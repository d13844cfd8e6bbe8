#pragma once
// The requests the companion holds open on the agent socket until the user answers: questions of
// the MCP tool, Claude Code's permission requests and stop hooks held for a spoken reply (state
// queries are answered at once). Each waiting request is an AgentHeldRequest of its own; this
// takes them in (replays, limits, refusals), keeps them and ends them as agent mode asks: by a
// cancellation, a hang-up, the deadline, a session that ended or went on, a pause, a mute, or the
// stop of the receiver. The user's answers themselves are delivered elsewhere, on the request
// taken from here. Main thread only.

#include "agent/AgentHeldRequest.h"
#include "agent/AgentInboxItem.h"
#include "agent/wire/AgentHookEvent.h"
#include "agent/wire/AgentRequest.h"
#include "base/Clock.h"
#include "foundation/StateOf.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zv {

class AgentInboxStore;
class AgentIntake;
class AgentModeSettings;
class TelemetrySink;

// What held requests ask of the rest of agent mode.
class AgentHoldPeer {
public:
    virtual ~AgentHoldPeer() = default;
    // A stop hold's hook event through the intake; `karte` hears once the card it became (none:
    // no card), before the card is announced.
    virtual void hookEreignisAnnehmen(const std::optional<wire::AgentHookEvent>& event,
                                      const QString& adapter,
                                      std::function<void(const std::optional<AgentInboxItem>&)> karte) = 0;
    // Announces a card made for a request.
    virtual void melden(const AgentInboxItem& item) = 0;
    virtual bool gemeldet(const QUuid& id) const = 0;
    // The user went on in the session: its finished cards go.
    virtual void sessionWeitergezogen(const QString& sessionId, const QString& adapter) = 0;
    // Takes the items out of the voice round's queue.
    virtual void dropFromRound(const QSet<QUuid>& ids) = 0;
};

class AgentHeldRequests : public QObject {
    Q_OBJECT
    Q_PROPERTY(QSet<QUuid> gehalteneElemente READ gehalteneElemente NOTIFY gehalteneElementeChanged)

public:
    static constexpr int kOffeneFragenGrenze = 20;
    static constexpr int kGehalteneStopsGrenze = 20;

    // Everything given outlives the held requests.
    AgentHeldRequests(AgentInboxStore& store, const AgentModeSettings& settings, AgentIntake& intake,
                      TelemetrySink& telemetry, AgentHoldPeer& peer, QObject* parent = nullptr);
    ~AgentHeldRequests() override;

    // A request as the socket read it (none: malformed, closed without a reply).
    void anfrageEmpfangen(const std::optional<wire::AgentRequest>& anfrage,
                          std::shared_ptr<AgentMcpVerbindung> verbindung);
    void abbruchEmpfangen(const std::optional<wire::AgentCancel>& abbruch);

    // The items whose stop hook is held open.
    const QSet<QUuid>& gehalteneElemente() const { return state_.gehalteneElemente; }
    // A question, permission request or stop hook waits.
    bool wartet() const { return !state_.requests.empty(); }
    // The waiting question or permission request of the item, and its held stop hook.
    AgentHeldRequest* frage(const QUuid& itemId) const;
    AgentHeldRequest* stop(const QUuid& itemId) const;
    // Whole seconds left of the item's waiting question, else of its held stop; none without either.
    std::optional<qint64> restzeit(const QUuid& itemId) const;
    // The same for every item that waits.
    QHash<QUuid, AgentTimeLeft> timesLeft() const;

    // Ends one waiting question or permission request with a final state; the reply body goes out
    // only when the state changed, else the connection closes. True when it changed.
    bool frageAbschliessen(const QString& nonce, AgentRequestState zustand,
                           std::optional<wire::AgentReply> antwort = std::nullopt);
    void sessionFragenBeenden(const QString& sessionId);
    // Withdraws a question still waiting for the item, then removes the item.
    void frageVerwerfen(const QUuid& itemId);
    void alleFragenSchliessen();
    // The session went on: its waiting permission requests of this adapter are superseded (only
    // the main agent's with `nurHauptagent`).
    void freigabenUeberholen(const QString& sessionId, const QString& adapter, bool nurHauptagent = false);
    // Moves the deadline of every waiting, unmuted permission request to now + `sekunden` (within
    // its budget) and announces it; the ids of those moved.
    QList<QUuid> freigabenHalten(int sekunden, AgentDeadlineChange why);
    // Sends waiting permission requests (only muted ones with `nurStumme`) back to the agent.
    void freigabenAbbrechen(bool nurStumme);
    // Questions of these items are refused as not waiting.
    void refuseQuestions(const QSet<QUuid>& itemIds);

    // Stop hooks: held ones let go ("released"), or closed without a reply.
    void stopsFreigeben(const QSet<QUuid>& itemIds);
    void alleHalteFreigeben();
    // The round turned to the item: reading lets its held stops last to their upper bound,
    // listening gives them at most 90 s more.
    void stopZeitAnpassen(const QUuid& itemId, bool hoert);
    // A think time of the round lets the item's held stops last through it.
    void stopBedenkzeit(const QUuid& itemId, Duration bedenkzeit);

Q_SIGNALS:
    void gehalteneElementeChanged();
    // A pause or its end moved the deadlines of waiting permission requests.
    void deadlinesMoved();

private:
    void zustandsAnfrage(const wire::AgentStateQuery& anfrage, const QString& nonce,
                         const std::shared_ptr<AgentMcpVerbindung>& verbindung);
    void frageAnnehmen(const wire::AgentQuestion& anfrage, const QString& nonce,
                       const std::shared_ptr<AgentMcpVerbindung>& verbindung);
    void freigabeAnfrage(const wire::AgentPermissionRequest& anfrage, const QString& nonce,
                         const std::shared_ptr<AgentMcpVerbindung>& verbindung);
    void stopHaltenAnfrage(const wire::AgentStopHold& anfrage, const QString& nonce,
                           const std::shared_ptr<AgentMcpVerbindung>& verbindung);
    bool stopHalten(const AgentInboxItem& item, const QString& nonce,
                    const std::shared_ptr<AgentMcpVerbindung>& verbindung);
    AgentHeldRequest& adopt(AgentHeldRequest::Details details, std::shared_ptr<AgentMcpVerbindung> verbindung,
                            quint64 deadline, std::optional<quint64> obergrenze);
    void beendet(AgentHeldRequest* request);
    AgentHeldRequest* byNonce(const QString& nonce) const;
    // The waiting permission requests of the session and adapter; superseding those named.
    std::vector<AgentHeldRequest*> wartendeFreigaben(const QString& sessionId, const QString& adapter) const;
    void freigabenUeberholt(const QStringList& nonces);
    void stopFreigeben(const QString& nonce, bool antworten);
    void nonceGedaechtnisKuerzen();
    void syncHeldItems();

    struct State {
        // In arrival order; each ends itself once it finished.
        std::vector<AgentHeldRequest*> requests;
        // Request nonces taken in, with the wall time of their intake (the replay check).
        QHash<QString, WallTime> gesehenNonces;
        QSet<QUuid> gehalteneElemente;
    };

    AgentInboxStore& store_;
    const AgentModeSettings& settings_;
    AgentIntake& intake_;
    TelemetrySink& telemetry_;
    AgentHoldPeer& peer_;
    State state_;
    template <class Part> friend auto& test::stateOf(Part& part);
};

} // namespace zv
