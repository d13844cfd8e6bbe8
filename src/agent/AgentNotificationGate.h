#pragma once
// What the desktop notifications ask of agent mode before an agent item is posted or shown while
// this program is in front.

#include <QUuid>

namespace zv {

class AgentNotificationGate {
public:
    virtual ~AgentNotificationGate() = default;
    // Agent mode is paused: its items are neither posted nor shown in front.
    virtual bool agentNotificationsMuted() const = 0;
    // The item is still in the inbox, not muted, and agent mode is ready.
    virtual bool agentItemStillNotifiable(const QUuid& itemID) const = 0;
};

} // namespace zv
