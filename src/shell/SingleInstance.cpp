#include "shell/SingleInstance.h"

#include "foundation/MainQueue.h"
#include "foundation/Scheduler.h"

#include <algorithm>

namespace zv {

SingleInstance::SingleInstance(std::shared_ptr<Instances> instances) : instances_(std::move(instances)) {}

SingleInstance::~SingleInstance() {
    *alive_ = false;
    poll_.cancel();
}

void SingleInstance::finish(Outcome outcome) {
    poll_.cancel();
    if (std::exchange(deciding_, false))
        Q_EMIT decided(outcome);
}

void SingleInstance::start(const std::optional<QUrl>& callbackURL) {
    deciding_ = true;
    const std::vector<InstancePeer> others = instances_->others();
    if (others.empty())
        return finish({});

    std::vector<InstancePeer> current;
    std::vector<InstancePeer> replaced;
    for (const InstancePeer& peer : others)
        (peer.replaced ? replaced : current).push_back(peer);

    if (callbackURL) {
        // The URL belongs to the sign-in a running copy started; any copy that takes it will do,
        // one of the current program first.
        for (const auto* group : {&current, &replaced})
            for (const InstancePeer& peer : *group)
                if (instances_->openURL(peer, *callbackURL))
                    return finish({true, std::nullopt});
        // Nobody took it: this start goes on and redeems the URL itself.
        return finish({});
    }
    for (const InstancePeer& peer : current)
        if (instances_->requestShowMainWindow(peer))
            return finish({true, std::nullopt});
    if (replaced.empty())
        return finish({});
    takeOver(std::move(replaced));
}

void SingleInstance::takeOver(std::vector<InstancePeer> older) {
    const InstancePeer own = instances_->self();
    for (const InstancePeer& other : older) {
        const bool newer =
            other.startTime == own.startTime ? own.pid < other.pid : other.startTime > own.startTime;
        if (newer)
            return finish({true, std::nullopt});
    }
    older_ = std::move(older);
    for (const InstancePeer& peer : older_)
        instances_->requestQuit(peer);
    const Duration now = Scheduler::current().uptime();
    waitFor(older_, now + kGracefulWait, Wait::graceful);
}

void SingleInstance::waited(Wait wait) {
    if (wait == Wait::forced)
        return finishTakeover();
    std::vector<InstancePeer> stayed;
    for (const InstancePeer& peer : older_)
        if (!instances_->isTerminated(peer))
            stayed.push_back(peer);
    if (stayed.empty())
        return finishTakeover();
    for (const InstancePeer& peer : stayed)
        instances_->forceQuit(peer);
    waitFor(stayed, Scheduler::current().uptime() + kForcedWait, Wait::forced);
}

void SingleInstance::waitFor(std::vector<InstancePeer> peers, Duration deadline, Wait wait) {
    const bool allGone = std::all_of(peers.begin(), peers.end(),
                                     [this](const InstancePeer& p) { return instances_->isTerminated(p); });
    if (allGone || Scheduler::current().uptime() >= deadline)
        return waited(wait);
    std::weak_ptr<bool> alive = alive_;
    poll_ = Scheduler::current().after(MainQueue::instance(), kPollStep,
                                       [this, alive, peers = std::move(peers), deadline, wait] {
                                           if (alive.expired())
                                               return;
                                           waitFor(peers, deadline, wait);
                                       });
}

void SingleInstance::finishTakeover() {
    DiagFields fields{{QStringLiteral("n"), QString::number(older_.size())}};
    for (const InstancePeer& peer : older_) {
        if (instances_->isTerminated(peer))
            continue;
        // A copy that cannot be ended keeps running: it comes to the front instead of this one.
        fields[QStringLiteral("ok")] = QStringLiteral("0");
        instances_->requestShowMainWindow(peer);
        return finish({true, fields});
    }
    fields[QStringLiteral("ok")] = QStringLiteral("1");
    finish({false, fields});
}

} // namespace zv
