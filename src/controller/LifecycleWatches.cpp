// The Accessibility permission watch, the key tap's health check on activation and the network
// watch.

#include "controller/LifecycleWatches.h"

#include "foundation/MainQueue.h"
#include "foundation/Scheduler.h"
#include "hotkeys/GlobalHotkeyMonitor.h"
#include "session/DictationSession.h"

#include <QPointer>

namespace zv {

namespace detail_LifecycleWatches {

constexpr Duration kPermissionPoll = std::chrono::milliseconds(1500);
constexpr Duration kPermissionPollLeeway = std::chrono::milliseconds(100);
inline const QString kAccessibilityNoticeKind = QStringLiteral("permissionMissing/accessibility");

} // namespace detail_LifecycleWatches

LifecycleWatches::LifecycleWatches(const ControllerContext& context, DictationRuns& runs)
    : ControllerPart(context, runs) {}

LifecycleWatches::~LifecycleWatches() {
    if (state_.permTimer)
        state_.permTimer->cancel();
}

void LifecycleWatches::checkAccessibility() {
    using namespace detail_LifecycleWatches;
    Q_EMIT accessibilityNeeded(!hotkey().install());
    if (runs().needsAccessibility()) {
        startPermissionWatch();
    } else {
        stopPermissionWatch();
        seams().notices.resolveKind(kAccessibilityNoticeKind);
    }
}

void LifecycleWatches::startPermissionWatch() {
    using namespace detail_LifecycleWatches;
    state_.activeObserver = true;
    if (state_.permTimer)
        return;
    QPointer<LifecycleWatches> self(this);
    state_.permTimer =
        Scheduler::current().every(MainQueue::instance(), kPermissionPoll, kPermissionPollLeeway, [self] {
            if (self)
                self->permissionPollTick();
        });
}

void LifecycleWatches::stopPermissionWatch() {
    if (state_.permTimer)
        state_.permTimer->cancel();
    state_.permTimer.reset();
    state_.activeObserver = false;
}

void LifecycleWatches::applicationDidBecomeActive() {
    if (state_.activeObserver)
        permissionPollTick();
    if (state_.healthObserver)
        activationHealthCheck();
}

void LifecycleWatches::permissionPollTick() {
    if (!runs().enabled()) {
        stopPermissionWatch();
        return;
    }
    // Installing the tap again is the test of the permission; it ends the watch once it works.
    checkAccessibility();
    if (!runs().needsAccessibility())
        seams().frontApp.prewarmContext();
}

void LifecycleWatches::activationHealthCheck() {
    if (!runs().enabled() || runs().needsAccessibility())
        return;
    if (hotkey().hasLiveTap())
        return;
    // The system may drop a tap that answered too slowly, or switch it off; a new one is
    // installed.
    Q_EMIT accessibilityNeeded(!hotkey().install());
    if (runs().needsAccessibility())
        startPermissionWatch();
}

void LifecycleWatches::handleTapDisabled() {
    if (!runs().enabled())
        return;
    using P = DictationSession::Phase;
    if (!current().hardwareStartProduct() &&
        (context().published().phase() == P::recording || context().published().phase() == P::connecting))
        Q_EMIT keyDictationEnds();
    Q_EMIT accessibilityNeeded(true);
    startPermissionWatch();
}

void LifecycleWatches::startNetworkWatch() {
    if (state_.networkWatchStarted)
        return;
    state_.networkWatchStarted = true;
    // The monitor reports only changes; what it said before the watch started counts now.
    if (state_.lastNetworkReport)
        Q_EMIT networkAvailabilityChanged(*state_.lastNetworkReport);
}

void LifecycleWatches::noteNetworkAvailability(bool online) {
    state_.lastNetworkReport = online;
    if (state_.networkWatchStarted)
        Q_EMIT networkAvailabilityChanged(online);
}

} // namespace zv
