#pragma once
// Watches whether the machine has a usable network path. Each update says usable or not;
// the first comes soon after start with the current state (when the backend knows it).

#include "foundation/Executor.h"
#include "platform/PlatformChoice.h"

#include <memory>

namespace zv {

// Hears each update of the network path, on the queue the watch was started with.
class NetworkPathListener {
public:
    virtual ~NetworkPathListener() = default;
    virtual void pathChanged(bool usable) = 0;
};

class NetworkPathMonitor {
public:
    virtual ~NetworkPathMonitor() = default;
    // Starts watching; every update is posted to `queue` and handed to `listener` there. Both are
    // held weakly: an update for a queue or listener that is gone is dropped. Called once, on the
    // main thread.
    virtual void start(const std::shared_ptr<Executor>& queue,
                       std::weak_ptr<NetworkPathListener> listener) = 0;
};

std::unique_ptr<NetworkPathMonitor> makeNetworkPathMonitor(PlatformChoice choice);

} // namespace zv
