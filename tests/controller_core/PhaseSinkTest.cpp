#include "CoreFixture.h"

#include "base/ReferenceDate.h"

namespace zv::test {

using P = DictationSession::Phase;

class ControllerPhaseSink : public CoreFixture {
protected:
    void SetUp() override {
        CoreFixture::SetUp();
        c.otherAudioMuted = [this] { return muted; };
        c.sessionTailRunning = [this] { return tailRunning; };
        configure();
        signIn();
        setOnboarded(true);
        c.applyEnableRule();
        takeSeams();
    }
    bool muted = false;
    bool tailRunning = false;
};

TEST_F(ControllerPhaseSink, RecordingStartsTheClockAndTheEndMeasuresIt) {
    c.lastInterruption = QStringLiteral("file:///old.m4a");
    session->setPhase(P::recording);
    EXPECT_EQ(takeSeams(), S({"max duration timers", "show recorder"}));
    EXPECT_FALSE(c.lastInterruption) << "a new dictation withdraws the service's proof";
    EXPECT_TRUE(c.run.recordingStartedAt);
    EXPECT_FALSE(c.lastInterruption);

    scheduler().advance(std::chrono::milliseconds(2500));
    session->setPhase(P::finalizing);
    ASSERT_TRUE(c.run.recordingDuration);
    EXPECT_DOUBLE_EQ(*c.run.recordingDuration, 2.5);
    EXPECT_FALSE(c.run.recordingStartedAt);

    session->setPhase(P::idle);
    EXPECT_DOUBLE_EQ(*c.run.recordingDuration, 2.5) << "a phase without recording keeps the duration";
}

TEST_F(ControllerPhaseSink, OtherAudioResumesASecondAfterTheEndButNotWhileTheTailRuns) {
    muted = true;
    session->setPhase(P::recording);
    tailRunning = true;
    session->setPhase(P::finalizing);
    EXPECT_FALSE(c.resumeOtherAudioWork);
    tailRunning = false;
    session->setPhase(P::refining);
    ASSERT_TRUE(c.resumeOtherAudioWork);
    takeSeams();
    scheduler().advance(std::chrono::milliseconds(999));
    EXPECT_FALSE(takeSeams().contains(QStringLiteral("restore output")));
    scheduler().advance(std::chrono::milliseconds(1));
    EXPECT_EQ(takeSeams(), S({"restore output"}));
    EXPECT_FALSE(c.resumeOtherAudioWork);

    // A new recording cancels a pending resumption.
    session->setPhase(P::idle);
    ASSERT_TRUE(c.resumeOtherAudioWork);
    session->setPhase(P::recording);
    EXPECT_FALSE(c.resumeOtherAudioWork);
    scheduler().advance(std::chrono::seconds(2));
    EXPECT_FALSE(takeSeams().contains(QStringLiteral("restore output")));
}

TEST_F(ControllerPhaseSink, TranslationRestartSurvivesCancellingAndStartsOnceAtIdle) {
    const double now = secondsSinceReferenceDate(scheduler().wallNow());
    c.sessionHotkeyToken = 9;
    c.translationRestart = DictationController::TranslationRestart{now + 5, 9, std::nullopt};
    session->setPhase(P::recording);
    session->setPhase(P::cancelling);
    ASSERT_TRUE(c.translationRestart);
    EXPECT_FALSE(c.translationRestart->task);
    session->setPhase(P::idle);
    ASSERT_TRUE(c.translationRestart);
    EXPECT_TRUE(c.translationRestart->task);
    EXPECT_EQ(takeSeams().count(QStringLiteral("translation restart")), 1);
    session->setPhase(P::idle);
    EXPECT_EQ(takeSeams().count(QStringLiteral("translation restart")), 0);

    // A restart whose deadline passed without a task is dropped.
    c.translationRestart = DictationController::TranslationRestart{now - 1, 9, std::nullopt};
    session->setPhase(P::recording);
    session->setPhase(P::idle);
    EXPECT_FALSE(c.translationRestart);
    EXPECT_EQ(takeSeams().count(QStringLiteral("translation restart")), 0);
}

TEST_F(ControllerPhaseSink, ADisabledControllerOnlyWithdrawsTheProof) {
    c.disable();
    takeSeams();
    c.autoRecovery.proven = true;
    session->setPhase(P::recording);
    EXPECT_TRUE(takeSeams().isEmpty());
    EXPECT_FALSE(c.autoRecovery.proven);
    EXPECT_FALSE(c.run.recordingStartedAt);
    session->setPhase(P::idle);
    EXPECT_TRUE(takeSeams().isEmpty());
}

} // namespace zv::test
