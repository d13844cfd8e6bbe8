#include "CoreFixture.h"
#include "support/ControllerState.h"
#include "support/SessionProbe.h"

#include "base/ReferenceDate.h"

namespace zv::test {

using P = DictationSession::Phase;

class ControllerPhaseSink : public CoreFixture {
protected:
    void SetUp() override {
        CoreFixture::SetUp();
        fakes.audio.on.otherAudioMuted = [this] { return muted; };
        configure();
        signIn();
        setOnboarded(true);
        c->applyEnableRule();
        takeSeams();
    }
    bool muted = false;
};

TEST_F(ControllerPhaseSink, RecordingStartsTheClockAndTheEndMeasuresIt) {
    test::rescueState(c).lastInterruption = QStringLiteral("file:///old.m4a");
    session->setPhase(P::recording);
    EXPECT_EQ(takeSeams(), S({"show recorder"}));
    EXPECT_TRUE(test::maxDurationState(c).endTimer && test::maxDurationState(c).warnTimer)
        << "the recording's limit runs";
    EXPECT_FALSE(test::rescueState(c).lastInterruption) << "a new dictation withdraws the service's proof";
    EXPECT_TRUE(test::current(c).record().recordingStartedAt);
    EXPECT_FALSE(test::rescueState(c).lastInterruption);

    scheduler().advance(std::chrono::milliseconds(2500));
    session->setPhase(P::finalizing);
    ASSERT_TRUE(test::current(c).record().recordingDuration);
    EXPECT_DOUBLE_EQ(*test::current(c).record().recordingDuration, 2.5);
    EXPECT_FALSE(test::current(c).record().recordingStartedAt);

    session->setPhase(P::idle);
    EXPECT_DOUBLE_EQ(*test::current(c).record().recordingDuration, 2.5)
        << "a phase without recording keeps the duration";
}

TEST_F(ControllerPhaseSink, OtherAudioResumesASecondAfterTheEndButNotWhileTheTailRuns) {
    muted = true;
    session->setPhase(P::recording);
    test::SessionProbe::setTailRunning(*session, true);
    session->setPhase(P::finalizing);
    EXPECT_FALSE(test::sounds(c).otherAudioResumePending()) << "the session's tail still records";
    test::SessionProbe::setTailRunning(*session, false);
    session->setPhase(P::refining);
    ASSERT_TRUE(test::sounds(c).otherAudioResumePending());
    takeSeams();
    scheduler().advance(std::chrono::milliseconds(999));
    EXPECT_FALSE(takeSeams().contains(QStringLiteral("restore output")));
    scheduler().advance(std::chrono::milliseconds(1));
    EXPECT_EQ(takeSeams(), S({"restore output"}));
    EXPECT_FALSE(test::sounds(c).otherAudioResumePending());

    // A new recording cancels a pending resumption.
    session->setPhase(P::idle);
    ASSERT_TRUE(test::sounds(c).otherAudioResumePending());
    session->setPhase(P::recording);
    EXPECT_FALSE(test::sounds(c).otherAudioResumePending());
    scheduler().advance(std::chrono::seconds(2));
    EXPECT_FALSE(takeSeams().contains(QStringLiteral("restore output")));
}

TEST_F(ControllerPhaseSink, TranslationRestartSurvivesCancellingAndStartsOnceAtIdle) {
    const double now = secondsSinceReferenceDate(scheduler().wallNow());
    test::admissionWrites(test::runs(c)).setHotkeyToken(9);
    test::admissionWrites(test::runs(c)).setTranslationRestart(TranslationRestart{now + 5, 9, std::nullopt});
    session->setPhase(P::recording);
    session->setPhase(P::cancelling);
    ASSERT_TRUE(test::current(c).translationRestart());
    EXPECT_FALSE(test::current(c).translationRestart()->task);
    session->setPhase(P::idle);
    ASSERT_TRUE(test::current(c).translationRestart());
    EXPECT_TRUE(test::current(c).translationRestart()->task);
    EXPECT_EQ(takeSeams().count(QStringLiteral("translation restart")), 1);
    session->setPhase(P::idle);
    EXPECT_EQ(takeSeams().count(QStringLiteral("translation restart")), 0);

    // A restart whose deadline passed without a task is dropped.
    test::admissionWrites(test::runs(c)).setTranslationRestart(TranslationRestart{now - 1, 9, std::nullopt});
    session->setPhase(P::recording);
    session->setPhase(P::idle);
    EXPECT_FALSE(test::current(c).translationRestart());
    EXPECT_EQ(takeSeams().count(QStringLiteral("translation restart")), 0);
}

TEST_F(ControllerPhaseSink, ADisabledControllerOnlyWithdrawsTheProof) {
    test::admission(*c).disable();
    takeSeams();
    test::stateOf(test::recoveryOffers(c)).autoRecovery.proven = true;
    session->setPhase(P::recording);
    EXPECT_TRUE(takeSeams().isEmpty());
    EXPECT_FALSE(test::stateOf(test::recoveryOffers(c)).autoRecovery.proven);
    EXPECT_FALSE(test::current(c).record().recordingStartedAt);
    session->setPhase(P::idle);
    EXPECT_TRUE(takeSeams().isEmpty());
}

// A recording may last five minutes: a minute before the end the user is warned, at the end the
// dictation stops with a notice. Timers of a controller that is gone do nothing.
TEST_F(ControllerPhaseSink, TheRecordingLimitWarnsAMinuteAheadAndStopsTheDictation) {
    std::vector<NotificationEvent> notices;
    fakes.notices.on.postNotice = [&](const NotificationEvent& n) { notices.push_back(n); };
    session->setPhase(P::recording);
    scheduler().advance(std::chrono::seconds(239));
    EXPECT_TRUE(notices.empty());
    scheduler().advance(std::chrono::seconds(1));
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].title, QStringLiteral("Noch eine Minute Diktatzeit"));
    EXPECT_EQ(notices[0].rootCause, NotificationRootCause::maxDurationReached);
    scheduler().advance(std::chrono::seconds(60));
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[1].title, QStringLiteral("Diktat nach 5 Minuten beendet"));
    EXPECT_NE(session->phase(), P::recording) << "the dictation was stopped";
    EXPECT_FALSE(test::maxDurationState(c).endTimer);
    EXPECT_FALSE(test::maxDurationState(c).warnTimer);
}

// After a detach the limit still counts from the start of the recording, fixed by the first
// arming; a later arming or a new recording phase keeps it.
TEST_F(ControllerPhaseSink, TheDetachedFallbackKeepsTheFirstDeadline) {
    using namespace std::chrono_literals;
    struct Case {
        const char* name;
        std::optional<Duration> startedAgo;
        Duration due;
    };
    for (const Case& k : {Case{"4 min 30 s ago", 270s, 30s}, Case{"over five minutes ago", 400s, 0s},
                          Case{"no recording start", std::nullopt, 300s}}) {
        SCOPED_TRACE(k.name);
        test::admission(c).invalidateMaxDuration();
        test::maxDurationState(c).detachedDeadline.reset();
        const WallTime now = scheduler().wallNow();
        test::admissionWrites(test::runs(c)).record().recordingStartedAt =
            k.startedAgo ? std::optional(now - std::chrono::duration_cast<WallTime::duration>(*k.startedAgo))
                         : std::nullopt;
        test::admission(c).armMaxDurationDetached();
        ASSERT_TRUE(test::maxDurationState(c).detachedDeadline);
        EXPECT_EQ(*test::maxDurationState(c).detachedDeadline,
                  now + std::chrono::duration_cast<WallTime::duration>(k.due));
        test::admissionWrites(test::runs(c)).record().recordingStartedAt =
            now; // a later arming changes nothing
        test::admission(c).armMaxDurationDetached();
        EXPECT_EQ(*test::maxDurationState(c).detachedDeadline,
                  now + std::chrono::duration_cast<WallTime::duration>(k.due));
        if (k.due > 0s) {
            scheduler().advance(k.due - 1ms);
            EXPECT_TRUE(test::maxDurationState(c).endTimer);
        }
        scheduler().advance(1ms);
        EXPECT_FALSE(test::maxDurationState(c).endTimer) << "fired";
    }

    // A recording phase of a dictation whose stream was detached keeps the deadline too.
    test::admission(c).invalidateMaxDuration();
    const WallTime fixed = scheduler().wallNow() + std::chrono::seconds(42);
    test::maxDurationState(c).detachedDeadline = fixed;
    session->setPhase(P::recording);
    EXPECT_EQ(test::maxDurationState(c).detachedDeadline, fixed);
    EXPECT_TRUE(test::maxDurationState(c).endTimer);
    EXPECT_FALSE(test::maxDurationState(c).warnTimer);
    session->setPhase(P::connecting);
    EXPECT_FALSE(test::maxDurationState(c).detachedDeadline) << "a new dictation starts its own limit";

    auto gone = std::make_unique<DictationPipeline>(fakes.seams(), rig->collaborators());
    test::admission(*gone).armMaxDurationDetached();
    gone.reset();
    scheduler().advance(std::chrono::seconds(301)); // fires into nothing
}
} // namespace zv::test
