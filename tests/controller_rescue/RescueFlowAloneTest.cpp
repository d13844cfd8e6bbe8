// The rescue on its own, without a controller: what it refuses without the stores, and what a reset
// or a lost network does to the rescues it holds.

#include "support/ControllerSeamFakes.h"
#include "support/ControllerState.h"

#include "controller/RecoveryOffers.h"
#include "controller/RescueFlow.h"
#include "controller/ReturnHoldWindow.h"
#include "rescue/PendingWork.h"

#include <gtest/gtest.h>

namespace zv {

namespace detail_RescueFlowAloneTest {

// The controller and the live delivery as the rescue and the recovery list ask them.
struct Neighbours final : RescueHost, LiveDeliverySteps, DeliverySteps, LifecycleSteps, DeliveryProgress {
    int workChanges = 0;
    int decisionsCancelled = 0;
    std::optional<bool> online;
    void rescueWorkChanged() override { ++workChanges; }
    bool moduleForcesEnhancement() const override { return false; }
    double recordedSeconds() const override { return 0; }
    void noteRescueStartTarget() override {}
    void reportRecoveredNotInserted(const QString&, const QUuid&) override {}
    void pasteRecoveredText(const QString&, std::function<void(bool)> done) override { done(false); }
    std::vector<std::uint64_t> deliveringCoordinatorSerials() override { return {}; }
    void cancelEpochDecisions() override { ++decisionsCancelled; }
    void reportNotInserted(const QString&) override {}
    bool wantsEnabled() const override { return true; }
    std::optional<bool> networkAvailable() const override { return online; }
    bool deliveryInProgress() const override { return false; }
};

class RescueFlowAlone : public ::testing::Test {
protected:
    void SetUp() override {
        context.setSeams(fakes.seams());
        steps.live = &neighbours;
        steps.delivery = &neighbours;
        steps.lifecycle = &neighbours;
        hold = std::make_unique<ReturnHoldWindow>(context, current, neighbours);
        recovery = std::make_unique<RecoveryOffers>(context, current, steps);
        part = std::make_unique<RescueFlow>(context, current, steps, neighbours, *recovery, *hold);
        steps.rescue = part.get();
        steps.recovery = part.get();
    }
    void TearDown() override {
        recovery.reset();
        part.reset();
    }

    auto& state() { return test::stateOf(*part); }

    test::SeamFakes fakes;
    ControllerContext context;
    CurrentDictation current;
    Neighbours neighbours;
    ControllerSteps steps;
    std::unique_ptr<ReturnHoldWindow> hold;
    std::unique_ptr<RecoveryOffers> recovery;
    std::unique_ptr<RescueFlow> part;
};

// Without a recording or the stores there is nothing to rescue; the live stream's command
// decisions are dropped all the same, and no rescue is listed as running.
TEST_F(RescueFlowAlone, WithoutTheStoresNothingIsRescuedButTheCommandDecisionsAreDropped) {
    EXPECT_EQ(part->prepareRescue(nullptr, {}, {}), nullptr);
    EXPECT_EQ(neighbours.decisionsCancelled, 1);
    EXPECT_EQ(neighbours.workChanges, 0);
    EXPECT_FALSE(part->hasRunningRescue());
    EXPECT_FALSE(part->rescueRunning());
}

// A reset cancels every rescue and every history record still awaited, answers their recordings
// once each, and the published state hears of it; a lost network first moves a running rescue to
// the background.
TEST_F(RescueFlowAlone, AResetCancelsTheRescuesAndAnswersTheirRecordings) {
    const QString running = QStringLiteral("/running.m4a");
    const QString saving = QStringLiteral("/saving.m4a");
    auto delivery = std::make_shared<RescueDelivery>();
    int deferred = 0;
    delivery->onDeferred = [&] { ++deferred; };
    auto persistence = std::make_shared<PendingWork>();
    int stopped = 0;
    persistence->stopWork = [&] { ++stopped; };
    state().rescueJobs[running] = delivery;
    state().rescuePersistenceTasks[saving] = persistence;
    state().rescuePersistenceTasks[running] = std::make_shared<PendingWork>();
    EXPECT_TRUE(part->rescueHolds(running));
    EXPECT_TRUE(part->rescueHolds(saving));
    EXPECT_FALSE(part->rescueHolds(QStringLiteral("/other.m4a")));
    EXPECT_TRUE(part->hasRunningRescue());

    part->deferToBackground();
    EXPECT_EQ(delivery->state, RescueDelivery::State::background);
    EXPECT_EQ(deferred, 1);

    QStringList inUse = part->resetRescueWork();
    inUse.sort();
    EXPECT_EQ(inUse, (QStringList{running, saving}));
    EXPECT_EQ(delivery->state, RescueDelivery::State::cancelled);
    EXPECT_EQ(stopped, 1);
    EXPECT_EQ(neighbours.workChanges, 1);
    EXPECT_FALSE(part->rescueRunning());
    EXPECT_FALSE(part->hasRunningRescue());
}

} // namespace detail_RescueFlowAloneTest

} // namespace zv
