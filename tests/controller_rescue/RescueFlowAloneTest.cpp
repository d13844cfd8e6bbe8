// The rescue on its own, without a controller: what it refuses without the stores, and what a reset
// or a lost network does to the rescues it holds.

#include "support/QuietNeighbours.h"

#include "rescue/PendingWork.h"

#include <gtest/gtest.h>

namespace zv {

namespace detail_RescueFlowAloneTest {

// The pipeline as the rescue and the recovery list ask it, and what the rescue tells it.
struct Neighbours final : test::QuietNeighbours {
    int workChanges = 0;
    int decisionsCancelled = 0;
    std::optional<bool> online;
    void rescueWorkChanged() override { ++workChanges; }
    void cancelEpochDecisions() override { ++decisionsCancelled; }
    std::optional<bool> networkAvailable() const override { return online; }
};

class RescueFlowAlone : public ::testing::Test {
protected:
    auto& state() { return test::stateOf(*part); }

    Neighbours neighbours;
    test::ControllerPartsRig rig{neighbours};
    test::SeamFakes& fakes = rig.fakes;
    RescueFlow* part = rig.rescue;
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
    QObject::connect(delivery.get(), &RescueDelivery::deferred, [&] { ++deferred; });
    auto persistence = std::make_shared<PendingWork>();
    int stopped = 0;
    QObject::connect(
        persistence.get(), &PendingWork::stopRequested, persistence.get(), [&] { ++stopped; },
        Qt::SingleShotConnection);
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
