#pragma once
// What follows a hook event the intake took in, and announcing the cards of agent mode, once each:
// what is collected during a pause, kept silent while muted, queued for the voice round in
// hands-free mode and posted as a system notification; and the clean-up when the user went on in
// a session. Main thread only.

#include "agent/AgentInboxItem.h"
#include "agent/AgentIntake.h"
#include "agent/AgentLoopParts.h"

#include <QObject>
#include <QSet>
#include <functional>
#include <optional>

namespace zv {

class AgentDraftHandovers;
class AgentHeldRequests;
class AgentInboxStore;
class AgentModeSettings;
class AgentReplyDelivery;
class AgentSessionNames;
class AgentSprechfassungsAbruf;

class AgentAnnouncer : public QObject {
    Q_OBJECT

public:
    struct Peers {
        AgentInboxStore& store;
        const AgentModeSettings& settings;
        AgentSessionNames& names;
        AgentHeldRequests& held;
        AgentReplyDelivery& delivery;
        AgentDraftHandovers& drafts;
        AgentIntake& intake;
        AgentSprechfassungsAbruf& sprechfassungen;
        AgentRoundPeer& round;
    };
    // The peers outlive the announcer.
    explicit AgentAnnouncer(Peers peers, QObject* parent = nullptr);

    // A hook event as the socket read it (none: not a JSON object), through the intake and its
    // follow-ups; `karte` hears once what card it became (none: no card), before it is announced.
    using CardReady = std::function<void(const std::optional<AgentInboxItem>& karte)>;
    void takeEvent(const std::optional<wire::AgentHookEvent>& event, const QString& adapter, CardReady karte);
    // Announces a new card; a card announced before is only remembered for the catch-up again.
    void melden(const AgentInboxItem& card);
    bool gemeldet(const QUuid& id) const { return gemeldeteElemente_.contains(id); }
    // The items of a freshly read inbox count as announced; a wiped inbox forgets them all.
    void markAnnounced(const QList<AgentInboxItem>& items);
    void vergessen() { gemeldeteElemente_.clear(); }
    // The user went on in a session: its waiting permission requests of the adapter are
    // superseded and its finished and failed cards (of that turn only, when one is named) go.
    void sessionWeitergezogen(const QString& sessionId, const QString& adapter,
                              const std::optional<QString>& turnId);

Q_SIGNALS:
    // Every announced card.
    void kartenMeldung(const AgentInboxItem& card);
    // An announced item passed the notification rules: its system notification (with its
    // session's name) is due.
    void benachrichtigungFaellig(const AgentInboxItem& item, const std::optional<QString>& sessionName);

private:
    // What an event became, followed up: a finished turn supersedes its main agent's permission
    // requests, the adapter's last report is stored, the short spoken version is asked for, then
    // the card is announced.
    void ereignisAuswerten(const AgentIntake::Outcome& outcome, const CardReady& karte);
    // "Session" when the item's session is muted now, else "Projekt".
    QString stummArt(const AgentInboxItem& item) const;

    Peers p_;
    QSet<QUuid> gemeldeteElemente_;
};

} // namespace zv
