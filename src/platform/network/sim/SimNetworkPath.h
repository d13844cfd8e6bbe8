#pragma once
// A scripted network path: updates are set by hand or scheduled on virtual time.

#include "base/Clock.h"
#include "foundation/Cancellable.h"
#include "platform/network/NetworkPath.h"

#include <mutex>
#include <utility>
#include <vector>

namespace zv::sim {

class SimNetworkPathMonitor final : public NetworkPathMonitor {
public:
    // The state the first update reports when the path starts (none: no first update).
    explicit SimNetworkPathMonitor(std::optional<bool> initial = true) : initial_(initial) {}
    ~SimNetworkPathMonitor() override;

    void start(const std::shared_ptr<Executor>& queue, std::weak_ptr<NetworkPathListener> listener) override;
    int startCount() const;

    // Delivers one update now (to the queue of the started monitor; dropped before start).
    void update(bool usable);
    // Delivers each update once its delay (from now, on the scheduler's uptime) has passed.
    void script(const std::vector<std::pair<Duration, bool>>& path);

private:
    mutable std::mutex mutex_;
    std::optional<bool> initial_;
    std::weak_ptr<Executor> queue_;
    std::weak_ptr<NetworkPathListener> listener_;
    std::vector<Cancellable> scripted_;
    int starts_ = 0;
};

} // namespace zv::sim
