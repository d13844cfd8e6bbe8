// The watches on their own, without a controller: the permission watch polls only while the
// controller wants to be enabled, and network reports count once the network watch runs.

#include "support/ControllerSeamFakes.h"
#include "support/ControllerState.h"
#include "support/PipelineCollaboratorSet.h"
#include "support/SessionFakes.h"
#include "support/TestEnvironment.h"

#include "controller/LifecycleWatches.h"
#include "platform/eventtap/sim/SimEventTap.h"
#include "session/DictationSession.h"

#include <gtest/gtest.h>

namespace zv {

namespace detail_LifecycleWatchesAloneTest {

// The controller as it follows the watches' signals.
struct Host {
    Host(DictationRuns& runs, LifecycleWatches& watches) {
        QObject::connect(&watches, &LifecycleWatches::accessibilityNeeded,
                         [&runs](bool value) { test::pipelineWrites(runs).setNeedsAccessibility(value); });
        QObject::connect(&watches, &LifecycleWatches::keyDictationEnds, [this] { ++keyDictationsEnded; });
        QObject::connect(&watches, &LifecycleWatches::networkAvailabilityChanged,
                         [this](bool online) { reports.push_back(online); });
    }
    int keyDictationsEnded = 0;
    std::vector<bool> reports;
};

class LifecycleWatchesAlone : public ::testing::Test {
protected:
    void SetUp() override {
        fakes.frontApp.on.prewarmContext = [this] { ++prewarmed; };
    }

    test::SeamFakes fakes;
    test::PipelineCollaboratorSet rig;
    std::shared_ptr<DictationSession> session = rig.sessionHandle();
    test::FixedPipelineStatus status;
    ControllerContext context{fakes.seams(), rig.collaborators(), status};
    DictationRuns runs;
    LifecycleWatches watches{context, runs};
    Host host{runs, watches};
    int prewarmed = 0;
};

} // namespace detail_LifecycleWatchesAloneTest

using detail_LifecycleWatchesAloneTest::LifecycleWatchesAlone;

// While the key tap is not trusted the permission counts as missing: the watch polls every 1.5 s
// while the controller is enabled, an activation checks at once, and the first tick after the
// controller stopped wanting to be enabled ends the watch.
TEST_F(LifecycleWatchesAlone, PermissionWatchPollsWhileEnabledAndEndsAtTheNextTickAfter) {
    rig.tap()->setTrusted(false);
    test::admissionWrites(runs).setEnabled(true);
    watches.checkAccessibility();
    EXPECT_TRUE(runs.needsAccessibility());
    EXPECT_TRUE(test::stateOf(watches).permTimer);
    test::scheduler().advance(std::chrono::milliseconds(1500));
    EXPECT_TRUE(test::stateOf(watches).permTimer) << "still missing: the watch goes on";
    EXPECT_EQ(prewarmed, 0);

    test::admissionWrites(runs).setEnabled(false);
    test::scheduler().advance(std::chrono::milliseconds(1500));
    EXPECT_FALSE(test::stateOf(watches).permTimer);
    watches.applicationDidBecomeActive();
    EXPECT_FALSE(test::stateOf(watches).permTimer) << "an activation no longer polls";
}

// The monitor reports only changes: the last report before the watch starts is passed on when it
// starts, and every later one as it comes; a second start repeats nothing.
TEST_F(LifecycleWatchesAlone, NetworkReportsCountOnceTheWatchRuns) {
    watches.noteNetworkAvailability(true);
    watches.noteNetworkAvailability(false);
    EXPECT_TRUE(host.reports.empty());
    watches.startNetworkWatch();
    watches.startNetworkWatch();
    watches.noteNetworkAvailability(true);
    EXPECT_EQ(host.reports, (std::vector<bool>{false, true}));
}

// A dropped tap ends a dictation the key started, never one a device started, and only while
// the controller is enabled; either way the permission counts as missing and the watch starts.
TEST_F(LifecycleWatchesAlone, DroppedTapEndsOnlyAKeyDictationWhileEnabled) {
    session->setPhase(DictationSession::Phase::recording);
    watches.handleTapDisabled();
    EXPECT_EQ(host.keyDictationsEnded, 0) << "not enabled: nothing happens";
    EXPECT_FALSE(runs.needsAccessibility());

    test::admissionWrites(runs).setEnabled(true);
    test::admissionWrites(runs).setHardwareStartProduct(DictationDeviceProduct{});
    watches.handleTapDisabled();
    EXPECT_EQ(host.keyDictationsEnded, 0) << "a device dictation goes on";
    EXPECT_TRUE(runs.needsAccessibility());
    EXPECT_TRUE(test::stateOf(watches).permTimer);

    test::admissionWrites(runs).setHardwareStartProduct(std::nullopt);
    watches.handleTapDisabled();
    EXPECT_EQ(host.keyDictationsEnded, 1);
    session->setPhase(DictationSession::Phase::idle);
}

} // namespace zv
