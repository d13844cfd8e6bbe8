// The recovery list on its own, without a controller: the service's proof before an automatic
// attempt, the pause before it, and what the rescue still holds.

#include "support/ControllerSeamFakes.h"
#include "support/ControllerState.h"
#include "support/ManualScheduler.h"

#include "controller/RecoveryOffers.h"
#include "controller/RescueFlow.h"
#include "foundation/Scheduler.h"

#include <gtest/gtest.h>

namespace zv {

namespace detail_RecoveryOffersTest {

using namespace std::chrono_literals;

// The rescue and the pipeline as the recovery list asks them.
struct Neighbours final : RescueWork, NetworkReport {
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
    std::optional<bool> networkAvailable() const override { return true; }
};

class RecoveryOffersAlone : public ::testing::Test {
protected:
    void SetUp() override {
        fakes.restore.on.autoRecoveryStartDelay = [] { return Duration(5s); };
        part = std::make_unique<RecoveryOffers>(context, runs, neighbours, neighbours);
    }
    void TearDown() override { part.reset(); }

    auto& state() { return test::stateOf(*part); }
    // The uptime now, in seconds.
    static double now() { return toSeconds(Scheduler::current().uptime()); }
    // A recording kept for a later attempt after a failure that may pass.
    void keep(const QString& url) {
        part->noteRescueOutcome(url, TelemetryEvent::RescueFailure{TelemetryEvent::RescueCause::network, {}},
                                true);
    }

    test::SeamFakes fakes;
    ControllerContext context{fakes.seams()};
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
            keep(QStringLiteral("/tmp/kept.m4a"));
        if (k.revoked) {
            test::scheduler().advance(10s);
            part->revokeProof();
        }
        part->handleUsageRefreshEnded(now() + k.startedAfter, k.succeeded);
        EXPECT_EQ(state().autoRecovery.proven, k.proven);
        EXPECT_EQ(bool(state().autoRecoveryDelay), k.proven);
    }
}

// The pause runs out on its own; a reset drops what waits and the pause with it; a recording the
// rescue still holds is in use.
TEST_F(RecoveryOffersAlone, ThePauseAndTheResetAndTheRescuesRecordings) {
    keep(QStringLiteral("/tmp/a.m4a"));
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
    EXPECT_FALSE(part->recordingInUse(QStringLiteral("/tmp/a.m4a")));
    EXPECT_FALSE(part->restoreRecording(QStringLiteral("any"))); // no stores
}

} // namespace detail_RecoveryOffersTest

} // namespace zv
