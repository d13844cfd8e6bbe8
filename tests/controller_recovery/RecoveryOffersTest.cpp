// The recovery list on its own, without a controller: the service's proof before an automatic
// attempt, the pause before it, and what the rescue still holds.

#include "support/ControllerSeamFakes.h"
#include "support/ControllerState.h"
#include "support/ManualScheduler.h"
#include "support/PipelineCollaboratorSet.h"

#include "controller/RecoveryOffers.h"
#include "controller/RescueFlow.h"
#include "foundation/Scheduler.h"
#include "history/HistoryStore.h"

#include <gtest/gtest.h>

namespace zv {

namespace detail_RecoveryOffersTest {

using namespace std::chrono_literals;

// The rescue as the recovery list asks it.
struct Neighbours final : RescueWork {
    QStringList held;
    int resets = 0;
    bool rescueHolds(const QString& url) const override { return held.contains(url); }
    bool rescueRunning() const override { return !held.isEmpty(); }
    bool recordingHasGap(const QString&) const override { return false; }
    void showCompletionCard(const QString&, const QString&) override {}
    QStringList resetRescueWork() override {
        ++resets;
        return held;
    }
};

class RecoveryOffersAlone : public ::testing::Test {
protected:
    void SetUp() override {
        fakes.restore.on.autoRecoveryStartDelay = [] { return Duration(5s); };
        part = std::make_unique<RecoveryOffers>(context, runs, neighbours);
    }
    void TearDown() override { part.reset(); }

    auto& state() { return test::stateOf(*part); }
    // The uptime now, in seconds.
    static double now() { return toSeconds(Scheduler::current().uptime()); }
    // The name of a recording of the signed-in user's.
    QString capture() { return rig.history().audioStore().makeCaptureURL(7); }
    // A recording kept for a later attempt after a failure that may pass.
    void keep(const QString& url) {
        part->noteRescueOutcome(url, TelemetryEvent::RescueFailure{TelemetryEvent::RescueCause::network, {}},
                                true);
    }

    test::SeamFakes fakes;
    test::PipelineCollaboratorSet rig;
    test::FixedPipelineStatus status;
    ControllerContext context{fakes.seams(), rig.collaborators(), status};
    DictationRuns runs;
    Neighbours neighbours;
    std::unique_ptr<RecoveryOffers> part;
};

// A usage refresh proves the service only when it started after the last kept recording and after
// the last revocation, succeeded, and something waits; the proof arms the pause before an attempt.
TEST_F(RecoveryOffersAlone, TheServiceProvesItselfOnlyAfterTheLastNoteAndRevocation) {
    struct Case {
        const char* name;
        bool kept;
        bool revoked;
        double startedAfter; // seconds after the last note (or revocation)
        bool succeeded;
        bool proven;
    };
    const Case cases[] = {
        {"started before the note", true, false, -1, true, false},
        {"started with the note", true, false, 0, true, true},
        {"failed", true, false, 1, false, false},
        {"nothing waits", false, false, 1, true, false},
        {"started before the revocation", true, true, -1, true, false},
        {"started at the revocation", true, true, 0, true, false},
        {"started after the revocation", true, true, 1, true, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        part->reset();
        test::scheduler().advance(10s);
        if (k.kept)
            keep(capture());
        if (k.revoked) {
            test::scheduler().advance(10s);
            part->revokeProof();
        }
        part->handleUsageRefreshEnded(now() + k.startedAfter, k.succeeded);
        EXPECT_EQ(state().autoRecovery.proven, k.proven);
        EXPECT_EQ(bool(state().autoRecoveryDelay), k.proven);
    }
}

// The pause runs out on its own and leaves a recording the rescue still holds for the next attempt;
// a reset drops what waits and the pause with it; a recording the rescue still holds is in use.
TEST_F(RecoveryOffersAlone, ThePauseAndTheResetAndTheRescuesRecordings) {
    const QString kept = capture();
    keep(kept);
    // The rescue still works on it: it stays for the next attempt.
    neighbours.held = {kept};
    part->markServiceProven();
    part->scheduleAutoRecovery();
    ASSERT_TRUE(state().autoRecoveryDelay);
    test::scheduler().advance(4s);
    test::scheduler().settle();
    EXPECT_TRUE(state().autoRecoveryDelay);
    test::scheduler().advance(1s);
    test::scheduler().settle();
    EXPECT_FALSE(state().autoRecoveryDelay);

    part->scheduleAutoRecovery();
    const std::weak_ptr<TaskScope> pause = state().autoRecoveryDelay;
    ASSERT_FALSE(pause.expired());
    part->reset();
    EXPECT_EQ(state().autoRecovery, AutoRecoveryPolicy());
    EXPECT_FALSE(state().autoRecoveryDelay);
    ASSERT_TRUE(pause.lock());
    EXPECT_TRUE(pause.lock()->isCancelled());

    neighbours.held = {QStringLiteral("/tmp/b.m4a")};
    EXPECT_TRUE(part->recordingInUse(QStringLiteral("/tmp/b.m4a")));
    EXPECT_FALSE(part->recordingInUse(kept));
    EXPECT_FALSE(part->restoreRecording(QStringLiteral("any"))); // not listed
}

} // namespace detail_RecoveryOffersTest

} // namespace zv
