// The triggers on their own, without a controller: which start the upgrade windows and chords make
// of the next dictation, and where a device's record button goes.

#include "support/AdmissionStageAlone.h"
#include "support/ManualScheduler.h"
#include "support/RecordingOpener.h"
#include "support/SessionFakes.h"
#include "support/TestEnvironment.h"

#include "foundation/Scheduler.h"
#include "foundation/UserDefaults.h"
#include "networking/APIClient.h"
#include "networking/AppCompatibilityGate.h"
#include "networking/KeychainStore.h"
#include "platform/keychain/sim/SimKeychain.h"
#include "session/DictationSession.h"
#include "stores/SessionStore.h"

#include <gtest/gtest.h>

namespace zv {

namespace detail_AdmissionTriggersAloneTest {

using Rejection = TelemetryEvent::DeviceRejection;

class AdmissionTriggersAlone : public ::testing::Test, protected test::AdmissionStageAlone {
protected:
    void signIn() {
        rig.store().persistSession({QStringLiteral("tok-1"),
                                    std::nullopt,
                                    {7, 1, QStringLiteral("a@b.c"), QStringLiteral("Ada"), {}}});
        test::scheduler().settle();
    }

    auto& state() { return test::stateOf(stage).chords; }
    double now() const {
        return std::chrono::duration<double>(Scheduler::current().clock().wall().time_since_epoch()).count();
    }

    std::shared_ptr<DictationSession> session = rig.sessionHandle();
    UserDefaults& defaults = rig.defaults();
};

// An open window makes the start an assistant or translation dictation (the assistant wins), an
// agent capture is neither; the pending chord becomes the session's only for the kind it asked
// for, and every window and pending chord is used up.
TEST_F(AdmissionTriggersAlone, TheStartUsesUpTheWindowsAndTakesOverTheMatchingChord) {
    struct Case {
        const char* name;
        bool assistantWindow, translationWindow, expiredWindows, forcedAssistant, agentCapture;
        bool chordIsTranslation;
        bool assistant, translation, chordTaken;
    };
    for (const Case& k : {
             Case{"nothing open", false, false, false, false, false, false, false, false, false},
             Case{"assistant window", true, false, false, false, false, false, true, false, true},
             Case{"both windows", true, true, false, false, false, true, true, false, false},
             Case{"translation window", false, true, false, false, false, true, false, true, true},
             Case{"windows past", true, true, true, false, false, false, false, false, false},
             Case{"forced assistant", false, false, false, true, false, false, true, false, true},
             Case{"agent capture", true, true, false, true, true, false, false, false, false},
         }) {
        SCOPED_TRACE(k.name);
        const double until = k.expiredWindows ? now() - 1 : now() + 1;
        state().assistantUpgradeWindowUntil = k.assistantWindow ? until : 0;
        state().translationUpgradeWindowUntil = k.translationWindow ? until : 0;
        state().pendingGriff = AdmissionStage::PendingGriff{9, k.chordIsTranslation};
        state().sessionGriff = 3;
        const AdmissionStage::StartKind kind = stage.takeStartKind(k.forcedAssistant, false, k.agentCapture);
        EXPECT_EQ(kind.assistant, k.assistant);
        EXPECT_EQ(kind.translation, k.translation);
        EXPECT_EQ(state().sessionGriff, k.chordTaken ? std::optional<std::int64_t>(9) : std::nullopt);
        EXPECT_EQ(state().assistantUpgradeWindowUntil, 0);
        EXPECT_EQ(state().translationUpgradeWindowUntil, 0);
        EXPECT_FALSE(state().pendingGriff);
    }
}

// A refusal closes the windows and drops the pending chord but keeps the running session's; the
// end of a translation restart drops only a translation chord.
TEST_F(AdmissionTriggersAlone, RefusalsAndRestartsDropOnlyWhatTheyOwn) {
    state().assistantUpgradeWindowUntil = state().translationUpgradeWindowUntil = now() + 1;
    state().pendingGriff = AdmissionStage::PendingGriff{4, false};
    state().sessionGriff = 2;
    stage.dropPendingTranslationChord();
    EXPECT_TRUE(state().pendingGriff);
    stage.clearPendingChords();
    EXPECT_EQ(state().assistantUpgradeWindowUntil, 0);
    EXPECT_EQ(state().translationUpgradeWindowUntil, 0);
    EXPECT_FALSE(state().pendingGriff);
    EXPECT_EQ(state().sessionGriff, std::optional<std::int64_t>(2));
    state().pendingGriff = AdmissionStage::PendingGriff{5, true};
    stage.dropPendingTranslationChord();
    EXPECT_FALSE(state().pendingGriff);
    stage.resetChords();
    EXPECT_FALSE(state().sessionGriff);
}

// The record button: refused signed out or before onboarding; without Accessibility it runs the
// start checks (which ask for it, and refuse the trigger) and the device hears why; otherwise it
// starts a dictation, unanswered.
TEST_F(AdmissionTriggersAlone, TheRecordButtonIsRefusedOrStartsThroughTheChecks) {
    std::vector<std::optional<Rejection>> answers;
    const RejectCallback answer = [&](std::optional<Rejection> why) { answers.push_back(why); };

    stage.deviceRecordPressed(std::nullopt, answer);
    signIn();
    stage.deviceRecordPressed(std::nullopt, answer);
    defaults.set(QStringLiteral("hasCompletedOnboarding"), true);
    EXPECT_EQ(answers, (std::vector<std::optional<Rejection>>{Rejection::signedOut, Rejection::panel}));
    EXPECT_EQ(refusedTriggers, 0);
    EXPECT_EQ(accessibilityNotices(), 0);

    answers.clear();
    test::pipelineWrites(runs).setNeedsAccessibility(true);
    stage.deviceRecordPressed(std::nullopt, answer);
    EXPECT_EQ(answers, (std::vector<std::optional<Rejection>>{Rejection::noAx}));
    EXPECT_EQ(accessibilityNotices(), 1) << "the checks for a press without Accessibility ran";
    EXPECT_EQ(refusedTriggers, 1);

    answers.clear();
    test::pipelineWrites(runs).setNeedsAccessibility(false);
    const auto serial = runs.runSerial();
    stage.deviceRecordPressed(std::nullopt, answer);
    EXPECT_TRUE(answers.empty());
    EXPECT_GT(runs.runSerial(), serial) << "the press went on to the start";
}

} // namespace detail_AdmissionTriggersAloneTest

} // namespace zv
