#pragma once
// Watches whether the machine has a usable network path. Each update says usable or not;
// the first comes soon after start with the current state (when the backend knows it).

#include "foundation/Executor.h"
#include "platform/PlatformChoice.h"

#include <functional>
#include <memory>

namespace zv {

class NetworkPathMonitor {
public:
    using Handler = std::function<void(bool usable)>;
    virtual ~NetworkPathMonitor() = default;
    // Starts watching; every update is posted to `queue` (held weakly) and handed to `handler`
    // there. Called once, on the main thread.
    virtual void start(const std::shared_ptr<Executor>& queue, Handler handler) = 0;
};

std::unique_ptr<NetworkPathMonitor> makeNetworkPathMonitor(PlatformChoice choice);

} // namespace zv
