#include "rescue/NetworkRecoveryMonitor.h"

#include "foundation/DispatchQueue.h"
#include "foundation/MainQueue.h"
#include "foundation/Scheduler.h"

#include <QPointer>

#include <optional>

namespace zv {

// Touched on the queue only, except the owner, which is set at construction.
struct NetworkRecoveryMonitor::State : NetworkPathListener, std::enable_shared_from_this<State> {
    std::weak_ptr<DispatchQueue> queue;
    QPointer<NetworkRecoveryMonitor> owner;
    std::optional<bool> lastSatisfied;
    Cancellable pendingOffline;
    bool offlinePending = false;

    void report(bool online) {
        MainQueue::instance().post([owner = owner, online] {
            if (owner)
                Q_EMIT owner->availabilityChanged(online);
        });
    }

    void pathChanged(bool usable) override {
        const std::optional<bool> previous = lastSatisfied;
        lastSatisfied = usable;
        if (usable) {
            if (offlinePending) {
                pendingOffline.cancel();
                offlinePending = false;
            }
            if (previous != true)
                report(true);
            return;
        }
        if (previous == false)
            return; // an offline report is pending or made
        auto q = queue.lock();
        if (!q)
            return;
        offlinePending = true;
        pendingOffline = Scheduler::current().after(*q, kOfflineDebounce, [weak = weak_from_this()] {
            if (auto self = weak.lock())
                self->reportOfflineIfStill();
        });
    }

    void reportOfflineIfStill() {
        if (lastSatisfied != false)
            return;
        offlinePending = false;
        report(false);
    }
};

NetworkRecoveryMonitor::NetworkRecoveryMonitor(NetworkPathMonitor& path)
    : path_(path), queue_(DispatchQueue::create(kQueueLabel)), state_(std::make_shared<State>()) {
    state_->queue = queue_;
    state_->owner = this;
}

NetworkRecoveryMonitor::~NetworkRecoveryMonitor() = default;

void NetworkRecoveryMonitor::start() {
    if (started_)
        return;
    started_ = true;
    path_.start(queue_, state_);
}

} // namespace zv
