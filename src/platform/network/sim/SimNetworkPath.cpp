#include "platform/network/sim/SimNetworkPath.h"

#include "foundation/MainQueue.h"
#include "foundation/Scheduler.h"

namespace zv::sim {

SimNetworkPathMonitor::~SimNetworkPathMonitor() {
    for (const Cancellable& c : scripted_)
        c.cancel();
}

void SimNetworkPathMonitor::start(const std::shared_ptr<Executor>& queue,
                                  std::weak_ptr<NetworkPathListener> listener) {
    {
        std::lock_guard lock(mutex_);
        ++starts_;
        queue_ = queue;
        listener_ = std::move(listener);
    }
    if (initial_)
        update(*initial_);
}

int SimNetworkPathMonitor::startCount() const {
    std::lock_guard lock(mutex_);
    return starts_;
}

void SimNetworkPathMonitor::update(bool usable) {
    std::shared_ptr<Executor> queue;
    std::weak_ptr<NetworkPathListener> listener;
    {
        std::lock_guard lock(mutex_);
        queue = queue_.lock();
        listener = listener_;
    }
    if (queue && !listener.expired())
        queue->post([listener, usable] {
            if (auto l = listener.lock())
                l->pathChanged(usable);
        });
}

void SimNetworkPathMonitor::script(const std::vector<std::pair<Duration, bool>>& path) {
    for (const auto& [delay, usable] : path)
        scripted_.push_back(Scheduler::current().after(MainQueue::instance(), delay,
                                                       [this, usable = usable] { update(usable); }));
}

} // namespace zv::sim
