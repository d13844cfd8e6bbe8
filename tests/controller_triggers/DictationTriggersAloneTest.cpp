// The triggers on their own, without a controller or a session: which start the upgrade windows
// and chords make of the next dictation, and where a device's record button goes.

#include "support/ControllerSeamFakes.h"
#include "support/ControllerState.h"

#include "controller/DictationTriggers.h"
#include "foundation/Scheduler.h"

#include <gtest/gtest.h>

namespace zv {

namespace detail_DictationTriggersAloneTest {

using Rejection = TelemetryEvent::DeviceRejection;

// The start as the triggers ask it.
struct Start final : StartSteps {
    bool signedInNow = true;
    bool onboarded = true;
    std::vector<bool> begun; // hardwareTriggered of each start
    std::vector<StartCheckMember> checks;
    bool beginDictation(bool hardwareTriggered, RejectCallback) override {
        begun.push_back(hardwareTriggered);
        return true;
    }
    void runStartChecks(bool, RejectCallback, StartCheckMember member, std::optional<QString>) override {
        checks.push_back(member);
    }
    void abortConnectingStart(const std::shared_ptr<DictationSession>&) override {}
    void endRepeatedPressWhileConnecting(const std::shared_ptr<DictationSession>&) override {}
    void stop(const std::function<void()>&) override {}
    bool captureUnderway(const std::shared_ptr<DictationSession>&) const override { return false; }
    bool upgradeToAssistant() override { return false; }
    std::optional<QString> resolveContextKey() override { return std::nullopt; }
    void displaceAgentCapture() override {}
    bool signedIn() const override { return signedInNow; }
    bool onboardingAllows() const override { return onboarded; }
    bool isOwnInputPanelVisible() const override { return false; }
    bool translationRestartPending() const override { return false; }
    bool isIdle() const override { return true; }
    void releaseHoldKey(bool) override {}
};

class DictationTriggersAlone : public ::testing::Test {
protected:
    void SetUp() override {
        steps.start = &start;
        part = std::make_unique<DictationTriggers>(context, current, steps);
    }

    auto& state() { return test::stateOf(*part); }
    double now() const {
        return std::chrono::duration<double>(Scheduler::current().clock().wall().time_since_epoch()).count();
    }

    test::SeamFakes fakes;
    ControllerContext context{fakes.seams()};
    CurrentDictation current;
    Start start;
    ControllerSteps steps;
    std::unique_ptr<DictationTriggers> part;
};

// An open window makes the start an assistant or translation dictation (the assistant wins), an
// agent capture is neither; the pending chord becomes the session's only for the kind it asked
// for, and every window and pending chord is used up.
TEST_F(DictationTriggersAlone, TheStartUsesUpTheWindowsAndTakesOverTheMatchingChord) {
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
        state().pendingGriff = DictationTriggers::PendingGriff{9, k.chordIsTranslation};
        state().sessionGriff = 3;
        const ChordSteps::StartKind kind = part->takeStartKind(k.forcedAssistant, false, k.agentCapture);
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
TEST_F(DictationTriggersAlone, RefusalsAndRestartsDropOnlyWhatTheyOwn) {
    state().assistantUpgradeWindowUntil = state().translationUpgradeWindowUntil = now() + 1;
    state().pendingGriff = DictationTriggers::PendingGriff{4, false};
    state().sessionGriff = 2;
    part->dropPendingTranslationChord();
    EXPECT_TRUE(state().pendingGriff);
    part->clearPendingChords();
    EXPECT_EQ(state().assistantUpgradeWindowUntil, 0);
    EXPECT_EQ(state().translationUpgradeWindowUntil, 0);
    EXPECT_FALSE(state().pendingGriff);
    EXPECT_EQ(state().sessionGriff, std::optional<std::int64_t>(2));
    state().pendingGriff = DictationTriggers::PendingGriff{5, true};
    part->dropPendingTranslationChord();
    EXPECT_FALSE(state().pendingGriff);
    part->resetChords();
    EXPECT_FALSE(state().sessionGriff);
}

// The record button: refused signed out or before onboarding; without Accessibility it runs the
// start checks (which ask for it) and the device hears why; otherwise it starts a dictation.
TEST_F(DictationTriggersAlone, TheRecordButtonIsRefusedOrStartsThroughTheChecks) {
    std::vector<std::optional<Rejection>> answers;
    const RejectCallback answer = [&](std::optional<Rejection> why) { answers.push_back(why); };

    start.signedInNow = false;
    part->deviceRecordPressed(std::nullopt, answer);
    start.signedInNow = true;
    start.onboarded = false;
    part->deviceRecordPressed(std::nullopt, answer);
    start.onboarded = true;
    EXPECT_EQ(answers, (std::vector<std::optional<Rejection>>{Rejection::signedOut, Rejection::panel}));
    EXPECT_TRUE(start.begun.empty());
    EXPECT_TRUE(start.checks.empty());

    answers.clear();
    current.needsAccessibility = true;
    part->deviceRecordPressed(std::nullopt, answer);
    EXPECT_EQ(answers, (std::vector<std::optional<Rejection>>{Rejection::noAx}));
    EXPECT_EQ(start.checks, std::vector{StartCheckMember::devicePressWithoutAccessibility});
    EXPECT_TRUE(start.begun.empty());

    current.needsAccessibility = false;
    part->deviceRecordPressed(std::nullopt, answer);
    EXPECT_EQ(start.begun, std::vector{true});
}

} // namespace detail_DictationTriggersAloneTest

} // namespace zv
