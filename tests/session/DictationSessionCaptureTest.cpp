#include "SessionFixture.h"
#include "support/SessionProbe.h"

namespace zv {

using namespace std::chrono_literals;
using Phase = DictationSession::Phase;

class DictationSessionCaptureTest : public test::SessionFixture {};

TEST_F(DictationSessionCaptureTest, UnpluggingTheMicrophoneWhileRecordingFinalisesWithOneWarning) {
    auto r = request();
    r.inputDevice = microphone.uid;
    ASSERT_NO_FATAL_FAILURE(startRecording(r));
    ASSERT_TRUE(pump([&] {
        return test::SessionProbe::attemptStage(*session) >= TelemetryEvent::DictationStage::wsReady;
    }));
    advance(500ms);
    sim->removeDevice(microphone.uid);
    sim->notifyDeviceChange();
    advance(200ms + 4 * 80ms + 10ms);
    EXPECT_EQ(session->phase(), Phase::finalizing);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].title, title(CaptureFailure::deviceDisconnected));
    EXPECT_EQ(notices[0].severity, NotificationSeverity::warning);
    EXPECT_EQ(notices[0].rootCause, NotificationRootCause::micUnavailable);
    EXPECT_EQ(notices[0].iconName, ZVIcon::mic);
    EXPECT_EQ(test::SessionProbe::captureFailure(*session), CaptureFailure::deviceDisconnected);
    ASSERT_EQ(endRecords().size(), 1u);
    EXPECT_EQ(endRecords()[0].reason, TelemetryEvent::TerminalReason::deviceLost);
    ASSERT_TRUE(pump([&] { return connection(0).finalized; }));
    // Nothing comes back: the finalize watch ends the dictation with what it has.
    advance(8s);
    EXPECT_EQ(session->phase(), Phase::idle);
    EXPECT_EQ(results, std::vector<QString>{QString()});
    EXPECT_EQ(notices.size(), 1u) << "one notice per dictation";
}

TEST_F(DictationSessionCaptureTest, ABlockedMicrophoneRaisesTheBlockingNoticeEvenWhenNoticesAreSilenced) {
    makeSession([](DictationSession::Dependencies& d) {
        d.microphone = std::make_shared<test::FakeSessionMicrophone>(CaptureFailure::permissionDenied);
    });
    session->setAufnahmeFehlerLeise(true);
    auto r = request();
    r.inputDevice = microphone.uid;
    ASSERT_NO_FATAL_FAILURE(startRecording(r));
    advance(300ms);
    sim->removeDevice(microphone.uid);
    sim->notifyDeviceChange();
    advance(200ms + 4 * 80ms + 10ms);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].severity, NotificationSeverity::blocking);
    EXPECT_EQ(notices[0].rootCause, NotificationRootCause::permissionMissing);
    EXPECT_EQ(notices[0].dictationID, std::nullopt);
    ASSERT_EQ(notices[0].actions.size(), 1u);
    EXPECT_EQ(notices[0].actions[0].label, QStringLiteral("Systemeinstellungen öffnen"));
    EXPECT_EQ(endRecords()[0].reason, TelemetryEvent::TerminalReason::silenceStall);
}

TEST_F(DictationSessionCaptureTest, BlankedRecognitionSendsSilenceOfTheSameLength) {
    ASSERT_NO_FATAL_FAILURE(startConnected());
    advance(300ms);
    ASSERT_TRUE(pump([&] { return connection(0).audio.size() > 0; }));
    ASSERT_TRUE(fixture.roundTrip());
    const qsizetype before = connection(0).audio.size();
    session->setErkennungAusgeblendet(true);
    advance(500ms);
    ASSERT_TRUE(pump([&] { return connection(0).audio.size() >= before + 15000; }));
    // Frames still in the hand-off when recognition was blanked may carry voice; the rest is silence.
    const QByteArray blanked = connection(0).audio.right(12000);
    EXPECT_EQ(blanked.count('\0'), blanked.size());
    EXPECT_GT(session->emittedAudioBytes(), before + 15000);
}

TEST_F(DictationSessionCaptureTest, CaptureWaitsForTheToneOrOverlapsItMuted) {
    struct Case {
        bool overlap;
        const char* order;
    };
    for (const Case c : {Case{false, "wait"}, Case{true, "tone"}}) {
        SCOPED_TRACE(c.order);
        int muted = 0;
        QObject listening;
        QObject::connect(session.get(), &DictationSession::otherAudioSilenceDue, &listening,
                         [&] { ++muted; });
        const int startsBefore = sim->startsAttempted();
        auto r = request();
        r.toneEndUptime = test::scheduler().uptime() + 300ms;
        r.silenceOtherAudio = true;
        r.captureDuringTone = c.overlap;
        session->start(r);
        test::scheduler().settle();
        EXPECT_EQ(sim->startsAttempted() > startsBefore, c.overlap)
            << "only an overlapping start begins at once";
        EXPECT_EQ(muted, 0);
        EXPECT_EQ(session->hasDeferredMute(), c.overlap);
        advance(300ms);
        EXPECT_EQ(muted, 1);
        EXPECT_FALSE(session->hasDeferredMute());
        for (int i = 0; i < 300 && session->phase() == Phase::connecting; ++i)
            advance(10ms);
        EXPECT_EQ(session->phase(), Phase::recording);
        const auto request = linesOf(QStringLiteral("capture_request"));
        ASSERT_FALSE(request.empty());
        EXPECT_EQ(request.back().fields.at(QStringLiteral("order")), QString::fromLatin1(c.order));
        if (c.overlap) {
            const auto deferred = linesOf(QStringLiteral("capture_mute_deferred"));
            ASSERT_EQ(deferred.size(), 1u);
            EXPECT_EQ(deferred[0].fields.at(QStringLiteral("late_ms")), QStringLiteral("0"));
        }
        session->cancel(TelemetryEvent::AbortSource::discard, false);
        test::scheduler().settle();
    }

    // A cancel before the tone ends never starts the capture late and never silences late.
    int muted = 0;
    QObject::connect(session.get(), &DictationSession::otherAudioSilenceDue, [&] { ++muted; });
    const int startsBefore = sim->startsAttempted();
    auto r = request();
    r.toneEndUptime = test::scheduler().uptime() + 300ms;
    r.silenceOtherAudio = true;
    session->start(r);
    session->cancel(TelemetryEvent::AbortSource::shortPress, false);
    advance(1s);
    EXPECT_EQ(sim->startsAttempted(), startsBefore);
    EXPECT_EQ(muted, 0);
    EXPECT_EQ(session->phase(), Phase::idle);
}

} // namespace zv
