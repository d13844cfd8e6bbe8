#pragma once

#include "platform/network/NetworkPath.h"

namespace zv {

// A machine that tells nothing about its network: no update ever arrives, so nothing waits on a
// report that the path went away.
class UnavailableNetworkPathMonitor final : public NetworkPathMonitor {
public:
    void start(const std::shared_ptr<Executor>&, std::weak_ptr<NetworkPathListener>) override {}
};

} // namespace zv
