// The discard key and the translation chord on a running dictation, and the quick dictionary's
// key beside it.

#include "TriggerFixture.h"
#include "base/ReferenceDate.h"
#include "support/ControllerState.h"
#include "support/CoordinatorFakes.h"

namespace zv::test {

using Phase = DictationSession::Phase;
using ReleaseAndChordTest = TriggerFixture;

TEST_F(ReleaseAndChordTest, DiscardKeyCancelsOnlyTheDictationOfItsPress) {
    test::admission(*c).handleHoldKeyPress(42);
    ASSERT_EQ(session->phase(), Phase::connecting);
    ASSERT_EQ(test::admissionState(c).keyboardToken, std::optional<std::int64_t>(42));
    recorderHides = 0; // the start's own indicator set-up
    test::admission(*c).handleDiscardKey(*test::admissionState(c).keyboardToken + 1);
    EXPECT_EQ(session->phase(), Phase::connecting);
    test::admission(*c).handleDiscardKey(*test::admissionState(c).keyboardToken);
    EXPECT_NE(session->phase(), Phase::connecting);
    EXPECT_EQ(recorderHides, 1);
}

TEST_F(ReleaseAndChordTest, DiscardAfterLiveTextStopsInsteadOfCancelling) {
    key(true);
    ASSERT_NO_FATAL_FAILURE(untilStreaming());
    recorderHides = 0;
    test::liveDriverWrites(test::runs(c)).setPanelLiveDelivered(true);
    test::admission(*c).handleDiscardKey(*test::admissionState(c).keyboardToken);
    EXPECT_EQ(session->phase(), Phase::finalizing);
    EXPECT_EQ(recorderHides, 0);
}

TEST_F(ReleaseAndChordTest, DiscardAfterTextTypedLiveIntoTheFieldStopsInsteadOfCancelling) {
    key(true);
    ASSERT_NO_FATAL_FAILURE(untilStreaming());
    recorderHides = 0;
    test::admissionWrites(test::runs(c)).setOutputMode(DictationOutputMode::direct);
    test::liveState(c).coordinator = test::writingCoordinator(QStringLiteral("Hallo"));
    test::admission(*c).handleDiscardKey(*test::admissionState(c).keyboardToken);
    EXPECT_EQ(session->phase(), Phase::finalizing);
    EXPECT_EQ(recorderHides, 0);
}

TEST_F(ReleaseAndChordTest, HeldAssistantChordStopsOnlyWhenSpeechWasHeardDuringTheHold) {
    key(true);
    ASSERT_NO_FATAL_FAILURE(untilStreaming());
    test::admissionWrites(test::runs(c)).setForcedAssistant(true);
    test::chordState(c).sessionGriff = 5;
    // Text counts only once the microphone has delivered a signal.
    for (int i = 0; i < 300 && engine->sessionEvidence().signal != CaptureEvidence::Signal::signal; ++i)
        scheduler().advance(std::chrono::milliseconds(10));
    const double pressedAt = toSeconds(scheduler().clock().uptime());
    service.service().sendToStream(
        0, dev::WsMessage::text(QStringLiteral(R"({"tokens":[{"text":"Frage","is_final":false}]})")));
    ASSERT_TRUE(scheduler().pumpUntil([&] { return !session->speechProgressTimes().empty(); }));
    scheduler().advance(std::chrono::milliseconds(200));
    const double spokeAt = session->speechProgressTimes().front();

    // Released before the speech arrived: the assistant keeps listening.
    test::admission(c).handleChordHeldRelease({5, pressedAt - 1.0, spokeAt - 0.01});
    EXPECT_EQ(session->phase(), Phase::recording);
    test::admission(c).handleChordHeldRelease({5, pressedAt, toSeconds(scheduler().clock().uptime())});
    EXPECT_EQ(session->phase(), Phase::finalizing);
    EXPECT_EQ(test::chordState(c).sessionGriff, std::nullopt);
}

// The quick dictionary's key opens its panel only while dictation is switched on and none runs.
TEST_F(ReleaseAndChordTest, QuickDictionaryKeyOpensThePanelOnlyWhileEnabledAndIdle) {
    int shown = 0;
    fakes.forms.on.showQuickDictionary = [&] { ++shown; };
    c->configure();
    scheduler().settle();
    const auto quickKey = [&] {
        Q_EMIT monitor->quickTriggered();
        scheduler().settle();
        return shown;
    };
    test::admission(*c).disable();
    scheduler().settle();
    EXPECT_EQ(quickKey(), 0) << "switched off";
    c->enable();
    scheduler().settle();
    ASSERT_TRUE(c->isEnabled());
    EXPECT_EQ(quickKey(), 1);
    test::admission(*c).handleHoldKeyPress(42);
    ASSERT_EQ(session->phase(), Phase::connecting);
    EXPECT_EQ(quickKey(), 1) << "while a dictation runs";
}

TEST_F(ReleaseAndChordTest, TranslationChordRestartsOnlyAYoungDictation) {
    struct Case {
        const char* name;
        double age;
        bool restarts;
    };
    for (const Case& k : {Case{"young", 1.2, true}, Case{"too old", 1.6, false}}) {
        SCOPED_TRACE(k.name);
        test::admissionWrites(test::runs(c)).setTranslationRestart(std::nullopt);
        key(true);
        ASSERT_NO_FATAL_FAILURE(untilStreaming());
        test::admissionWrites(test::runs(c)).record().recordingStartedAt =
            scheduler().clock().wall() - fromSeconds(k.age);
        const double now = secondsSinceReferenceDate(scheduler().wallNow());
        test::admission(c).handleTranslationTrigger();
        EXPECT_EQ(test::current(c).translationRestart().has_value(), k.restarts);
        EXPECT_EQ(session->phase() == Phase::recording, !k.restarts);
        if (k.restarts) {
            EXPECT_DOUBLE_EQ(test::current(c).translationRestart()->deadline, now + 10);
            ASSERT_TRUE(test::chordState(c).pendingGriff.has_value());
            EXPECT_TRUE(test::chordState(c).pendingGriff->translation);
            // Pressed again while the restart is pending, the chord drops it.
            test::admission(c).handleTranslationTrigger();
            EXPECT_FALSE(test::current(c).translationRestart().has_value());
        }
        key(false);
        if (session->phase() != Phase::idle)
            session->cancel(TelemetryEvent::AbortSource::quit, false);
        for (int i = 0; i < 100 && session->phase() != Phase::idle; ++i)
            scheduler().advance(std::chrono::milliseconds(10));
        ASSERT_EQ(session->phase(), Phase::idle);
    }
}

} // namespace zv::test
