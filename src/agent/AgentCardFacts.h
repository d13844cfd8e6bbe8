#pragma once
// What the agent panel's cards show of agent mode beside the inbox, read as one record per
// rebuild: the held stops, the answers on their way and those that failed, Claude Code's session
// records, the voice round and its draft, and the time left to answer each waiting item.

#include "agent/AgentHeldRequest.h"
#include "agent/AgentHoerrunde.h"
#include "agent/AgentSessionNames.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QUuid>
#include <optional>

namespace zv {

struct AgentCardFacts {
    QSet<QUuid> gehalteneElemente;
    QSet<QUuid> sendungenLaufend;
    QSet<QUuid> sendeFehlschlaege;
    AgentSessionNames::Entries sessionEintraege;
    AgentHoerrunde::Zustand hoerrunde;
    QString hoerrundeEntwurf;
    // The time left of each item's waiting question, else of its held stop.
    QHash<QUuid, AgentTimeLeft> timesLeft;

    // The record of a Claude Code item's session; none for every other adapter.
    std::optional<AgentSessionRegistry::Eintrag> sessionEintrag(const AgentInboxItem& item) const {
        if (item.adapter != u"claude_code")
            return std::nullopt;
        const auto it = sessionEintraege.constFind(item.sessionId);
        return it == sessionEintraege.constEnd() ? std::nullopt : std::optional(*it);
    }
    std::optional<qint64> restzeit(const QUuid& id) const {
        const auto it = timesLeft.constFind(id);
        return it == timesLeft.constEnd() ? std::nullopt : std::optional(it->seconds);
    }
    AgentDeadlineChange deadlineChange(const QUuid& id) const { return timesLeft.value(id).change; }
};

} // namespace zv
