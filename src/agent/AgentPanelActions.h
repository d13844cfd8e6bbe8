#pragma once
// What the agent panel and its cards ask of agent mode beyond the inbox: opening the panel,
// muting a project or a session (which ends what waits or is read for it), opening a session in
// the Claude desktop app, reading one item aloud on request and dismissing an item. Main thread
// only.

#include "agent/AgentInboxItem.h"
#include "agent/AgentLoopParts.h"

#include <QUrl>
#include <optional>

namespace zv {

class AgentDiktat;
class AgentDraftHandovers;
class AgentHeldRequests;
class AgentInboxStore;
class AgentModeSettings;
class AgentPanelAnschluss;
class AgentSessionNames;
class AgentSprechfassungsAbruf;

class AgentPanelActions {
public:
    struct Peers {
        AgentInboxStore& store;
        const AgentModeSettings& settings;
        AgentSessionNames& names;
        AgentHeldRequests& held;
        AgentDraftHandovers& drafts;
        AgentSprechfassungsAbruf& sprechfassungen;
        AgentDiktat& diktat;
        AgentPanelAnschluss& presenter;
        AgentRoundPeer& round;
        const AgentLaterPeers& later;
    };
    // The peers outlive the actions.
    explicit AgentPanelActions(Peers peers) : p_(peers) {}

    // Opens the agent panel, focused on the item once the inbox is read.
    void panelOeffnen(const std::optional<QUuid>& itemId = std::nullopt);
    // The agent shortcut: the panel on the first open request, or on no item.
    void panelPerTaste();
    // Whether the inbox was read; a focus that waited for it follows.
    void setInboxLoaded(bool geladen);

    // Mutes of a project or a session, asked from a card; muting ends what waits or is read for
    // the muted items.
    void projektStummSchalten(bool stumm, const AgentInboxItem& item);
    void sessionStummSchalten(bool stumm, const AgentInboxItem& item);
    // Opens the session of the item in the Claude desktop app through its fixed deep link (the
    // host session id percent-encoded). Once the link is made, a waiting permission request of the
    // item is cancelled as opened in the session and its held stop released, before the link is
    // handed on: the user answers in the session. True when the link opened.
    bool inClaudeOeffnen(const AgentInboxItem& item);
    // The deep link of a host session id; none when the id is empty or the link is not valid.
    static std::optional<QUrl> sessionLink(const QString& hostSessionId);
    // Reads one item aloud because the user asked for it (while no dictation runs).
    void vorlesenAufWunsch(const AgentInboxItem& item);
    // Withdraws a question still waiting for the item, then removes the item.
    void erledigen(const AgentInboxItem& item);

private:
    // Applies the mute lists to what waits or is being read now.
    void stummAnwenden();

    Peers p_;
    bool inboxLoaded_ = false;
    std::optional<QUuid> wartenderPanelFokus_;
};

} // namespace zv
