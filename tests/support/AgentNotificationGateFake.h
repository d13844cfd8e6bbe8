#pragma once
// A gate whose answers a test sets: not muted, and no item worth posting until it says otherwise.

#include "agent/AgentNotificationGate.h"

#include <functional>

namespace zv::test {

struct AgentNotificationGateFake final : AgentNotificationGate {
    std::function<bool()> muted = [] { return false; };
    std::function<bool(QUuid)> stillValid = [](QUuid) { return false; };
    bool agentNotificationsMuted() const override { return muted(); }
    bool agentItemStillNotifiable(const QUuid& itemID) const override { return stillValid(itemID); }
};

} // namespace zv::test
