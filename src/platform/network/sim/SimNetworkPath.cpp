#include "platform/network/sim/SimNetworkPath.h"

#include "foundation/MainQueue.h"
#include "foundation/Scheduler.h"

namespace zv::sim {

SimNetworkPathMonitor::~SimNetworkPathMonitor() {
    for (const Cancellable& c : scripted_)
        c.cancel();
}

void SimNetworkPathMonitor::start(const std::shared_ptr<Executor>& queue, Handler handler) {
    {
        std::lock_guard lock(mutex_);
        ++starts_;
        queue_ = queue;
        handler_ = std::make_shared<Handler>(std::move(handler));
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
    std::shared_ptr<Handler> handler;
    {
        std::lock_guard lock(mutex_);
        queue = queue_.lock();
        handler = handler_;
    }
    if (queue && handler)
        queue->post([handler, usable] { (*handler)(usable); });
}

void SimNetworkPathMonitor::script(const std::vector<std::pair<Duration, bool>>& path) {
    for (const auto& [delay, usable] : path)
        scripted_.push_back(Scheduler::current().after(MainQueue::instance(), delay,
                                                       [this, usable = usable] { update(usable); }));
}

} // namespace zv::sim
