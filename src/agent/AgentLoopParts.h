#pragma once
// What the parts of agent mode share beside their own objects: the one voice round, reached
// through the loop that makes it on first use, and the peers the application connects once the
// loop exists.

#include "agent/AgentHoerrunde.h"

#include <QPointer>
#include <QString>
#include <QUuid>
#include <optional>

namespace zv {

class AgentLinkOeffner;
class AgentVorleser;
class MicrophoneOccupancy;

// The voice round as the parts of agent mode reach it.
class AgentRoundPeer {
public:
    virtual ~AgentRoundPeer() = default;
    // The round, made on first use.
    virtual AgentHoerrunde& hoerrundeLauf() = 0;
    // What the round does now.
    virtual const AgentHoerrunde::Zustand& hoerrunde() const = 0;
    // The text the round last read to the end for the item (none while it has none).
    virtual std::optional<QString> zuletztGelesenerText(const QUuid& id) const = 0;
    // Agent mode switched on, an integration installed and a receiver running.
    virtual bool agentModusBereit() const = 0;
};

// The peers the application connects after the loop was made; each may stay unset.
struct AgentLaterPeers {
    QPointer<AgentVorleser> vorleser;
    QPointer<MicrophoneOccupancy> microphoneOccupancy;
    AgentLinkOeffner* linkOpener = nullptr;
};

} // namespace zv
