// The three install questions answered from the live objects: a dictation in progress, work still
// to deliver, and every object that may be gone.

#include "shell/UpdateGates.h"

#include <gtest/gtest.h>

namespace zv::test {

namespace detail_UpdateGatesTest {

using Phase = DictationSession::Phase;

// Everything alive and quiet; each case changes one thing.
struct World final : UpdateGateInputs {
    std::optional<Phase> phase = Phase::idle;
    std::optional<int> closures = 0;
    bool controller = true;
    std::optional<bool> pendingHistoryOrDelivery = false; // none: no answer
    std::optional<bool> unfinishedWork = false;
    std::optional<bool> blocksAutomatic = false;
    std::optional<bool> redeeming = false;
    std::optional<bool> historyPending = false;
    bool agentWork = false;
    bool readingAloud = false;

    std::optional<Phase> dictationPhase() const override { return phase; }
    std::optional<int> pendingRecordingClosures() const override { return closures; }
    bool controllerAlive() const override { return controller; }
    std::optional<bool> hasPendingHistoryOrDelivery() const override { return pendingHistoryOrDelivery; }
    std::optional<bool> hasUnfinishedWork() const override { return unfinishedWork; }
    std::optional<bool> blocksAutomaticInstall() const override { return blocksAutomatic; }
    std::optional<bool> isRedeeming() const override { return redeeming; }
    std::optional<bool> historyHasPendingWork() const override { return historyPending; }
    bool hasOpenAgentWork() const override { return agentWork; }
    bool readAloudActive() const override { return readingAloud; }
};

struct Case {
    const char* name;
    std::function<void(World&)> change;
    bool safe, deliveryComplete, automatic;
};

} // namespace detail_UpdateGatesTest

TEST(UpdateGates, AnswersFollowTheLiveObjects) {
    using namespace detail_UpdateGatesTest;
    const std::vector<Case> cases{
        {"all quiet", [](World&) {}, true, true, true},
        {"recording", [](World& w) { w.phase = Phase::recording; }, false, true, false},
        {"history or delivery pending", [](World& w) { w.pendingHistoryOrDelivery = true; }, false, true,
         true},
        {"unfinished work", [](World& w) { w.unfinishedWork = true; }, true, false, true},
        {"controller answers unbound",
         [](World& w) { w.pendingHistoryOrDelivery = w.unfinishedWork = w.blocksAutomatic = std::nullopt; },
         false, false, false},
        {"controller gone", [](World& w) { w.controller = false; }, true, true, false},
        {"session gone",
         [](World& w) {
             w.phase = std::nullopt;
             w.closures = std::nullopt;
         },
         true, true, false},
        {"recording still closing", [](World& w) { w.closures = 1; }, true, true, false},
        {"controller blocks automatic installs", [](World& w) { w.blocksAutomatic = true; }, true, true,
         false},
        {"history gone", [](World& w) { w.historyPending = std::nullopt; }, true, true, false},
        {"history writing", [](World& w) { w.historyPending = true; }, true, true, false},
        {"sign-in being redeemed", [](World& w) { w.redeeming = true; }, true, true, false},
        {"session store gone", [](World& w) { w.redeeming = std::nullopt; }, true, true, false},
        {"agent work open", [](World& w) { w.agentWork = true; }, true, true, false},
        {"reading aloud", [](World& w) { w.readingAloud = true; }, true, true, false},
    };
    for (const Case& c : cases) {
        World world;
        c.change(world);
        const UpdateGateAnswers gates(world);
        EXPECT_EQ(gates.isSafeToInstall(), c.safe) << c.name;
        EXPECT_EQ(gates.isDictationDeliveryComplete(), c.deliveryComplete) << c.name;
        EXPECT_EQ(gates.isSafeToAutomaticallyInstall(), c.automatic) << c.name;
    }
}

} // namespace zv::test
