// The agent loop's voice capture: every request ends with exactly one onEnded, however it ends.

#include "TriggerFixture.h"
#include "support/AgentCaptureListenerFake.h"
#include "support/ControllerState.h"

namespace zv::test {

using Phase = DictationSession::Phase;

class AgentCaptureTest : public TriggerFixture {
public:
    void request() {
        ASSERT_TRUE(test::agentCapture(c).canStart());
        test::agentCapture(c).request(AgentVoiceCapture::Request{
            test::captureListener([this](const QString& text) { texts << text; }, {}, [this] { ++ended; })});
        test::sounds(c).setListeningRound(true);
        test::admission(c).beginAgentCapture();
    }
    QStringList texts;
    int ended = 0;
};

TEST_F(AgentCaptureTest, RefusedRequestsEndOnce) {
    struct Case {
        const char* name;
        std::function<void(AgentCaptureTest&)> arrange;
    };
    const std::vector<Case> cases{
        {"offline", [](AgentCaptureTest& t) { test::network(t.c) = false; }},
        {"microphone denied",
         [](AgentCaptureTest& t) { t.micPermission->setStatus(MicrophoneAuthorization::denied); }},
        {"lid closed", [](AgentCaptureTest& t) { t.pick.blocked = true; }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        test::network(c) = true;
        pick = {};
        micPermission->setStatus(MicrophoneAuthorization::authorized);
        ended = 0;
        k.arrange(*this);
        ASSERT_NO_FATAL_FAILURE(request());
        scheduler().settle();
        EXPECT_EQ(ended, 1);
        EXPECT_FALSE(test::agentCapture(c).hasPending());
        EXPECT_FALSE(test::current(c).agentCapture());
        EXPECT_EQ(session->phase(), Phase::idle);
    }
}

TEST_F(AgentCaptureTest, PromptGrantedStillEndsThisRequestAndTheNextOneStarts) {
    micPermission->setStatus(MicrophoneAuthorization::notDetermined);
    ASSERT_NO_FATAL_FAILURE(request());
    EXPECT_EQ(ended, 0);
    micPermission->answerPrompt(true);
    scheduler().settle();
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(session->phase(), Phase::idle);

    ASSERT_NO_FATAL_FAILURE(request());
    EXPECT_TRUE(test::current(c).agentCapture());
    EXPECT_EQ(session->phase(), Phase::connecting);
    EXPECT_EQ(test::current(c).record().contextKey, std::optional<QString>(QStringLiteral("default")));
    EXPECT_EQ(test::current(c).outputMode(), DictationOutputMode::standard);
    EXPECT_FALSE(test::agentCapture(c).canStart());
}

TEST_F(AgentCaptureTest, TheUsersKeyDisplacesARunningCaptureWhichEndsOnce) {
    ASSERT_NO_FATAL_FAILURE(request());
    ASSERT_NO_FATAL_FAILURE(untilStreaming());
    const std::int64_t generation = test::stateOf(test::agentCapture(c)).generation;
    key(true);
    EXPECT_TRUE(test::agentCapture(c).wasDisplaced());
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(test::current(c).agentCapture());
    EXPECT_NE(test::stateOf(test::agentCapture(c)).generation, generation);
    // The user's own dictation takes the microphone.
    EXPECT_TRUE(session->phase() == Phase::connecting || session->phase() == Phase::recording);
    EXPECT_TRUE(test::admissionState(c).keyboardToken.has_value());
    EXPECT_FALSE(test::current(c).agentCapture());
    test::agentCapture(c).end();
    EXPECT_EQ(ended, 1);
}

TEST_F(AgentCaptureTest, StopEndsAPendingRequestAndStopsARecordingCapture) {
    test::agentCapture(c).request(
        AgentVoiceCapture::Request{test::captureListener({}, {}, [this] { ++ended; })});
    test::agentCapture(c).stop();
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(test::agentCapture(c).hasPending());

    ASSERT_NO_FATAL_FAILURE(request());
    ASSERT_NO_FATAL_FAILURE(untilStreaming());
    test::agentCapture(c).stop();
    EXPECT_EQ(session->phase(), Phase::finalizing);
    // A second stop during the tail ends the tail at once.
    test::agentCapture(c).stop();
    EXPECT_EQ(session->tailOutcome(), TailOutcome::early);
    EXPECT_EQ(ended, 1); // the capture itself ends with the dictation's end
    test::agentCapture(c).end();
    EXPECT_EQ(ended, 2);
    test::agentCapture(c).end();
    EXPECT_EQ(ended, 2);
}

// The agent loop waits for onEnded before it acts on what it asked for (send, discard, stop), so
// a capture that ends as a dictation ends, by a stop or by itself, has to report it.
TEST_F(AgentCaptureTest, ACaptureEndsWithItsDictation) {
    // Wired to the session as the application wires it.
    test::admissionWrites(test::runs(c)).setEnabled(true);
    QObject::connect(session.get(), &DictationSession::phaseChanged, &*c,
                     [this] { c->handlePhaseChange(session->phase()); });
    struct Case {
        const char* name;
        std::function<void(AgentCaptureTest&)> end;
    };
    const std::vector<Case> cases{
        {"stopped while recording", [](AgentCaptureTest& t) { test::agentCapture(t.c).stop(); }},
        {"cancelled by the session",
         [](AgentCaptureTest& t) { t.session->cancel(TelemetryEvent::AbortSource::agent, false); }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ended = 0;
        ASSERT_NO_FATAL_FAILURE(request());
        ASSERT_NO_FATAL_FAILURE(untilStreaming());
        k.end(*this);
        // The tail runs on virtual time, the finalize's answer comes over the wire.
        for (int i = 0; i < 400 && session->phase() != Phase::idle; ++i) {
            scheduler().advance(std::chrono::milliseconds(50));
            scheduler().pumpUntil([&] { return session->phase() == Phase::idle; },
                                  std::chrono::milliseconds(20));
        }
        ASSERT_EQ(session->phase(), Phase::idle);
        EXPECT_EQ(ended, 1);
        EXPECT_FALSE(test::current(c).agentCapture());
        // The next round's capture may start.
        EXPECT_TRUE(test::agentCapture(c).canStart());
    }
}

// On a wireless output an agent capture's start tone plays at once only while the reader-aloud
// kept that output open and it still runs; otherwise the tone waits until the capture is ready.
TEST_F(AgentCaptureTest, TheStartToneOnAWirelessOutputNeedsItOpenAndRunning) {
    settings->setDictationStartSound(true);
    bool running = false;
    int tones = 0;
    fakes.audio.on.isDefaultOutputWireless = [] { return true; };
    fakes.audio.on.isDefaultOutputRunning = [&] { return running; };
    fakes.audio.on.playStartTone = [&] {
        ++tones;
        return std::optional(0.3);
    };
    for (const bool run : {false, true}) {
        SCOPED_TRACE(run ? "running" : "gone quiet");
        running = run;
        tones = 0;
        test::agentCapture(c).request(AgentVoiceCapture::Request{
            test::captureListener([](const QString&) {}, {}, [this] { ++ended; })});
        test::agentCapture(c).setWirelessOutputOpen(true);
        test::admission(c).beginAgentCapture();
        ASSERT_TRUE(test::current(c).agentCapture());
        EXPECT_EQ(tones, run ? 1 : 0);
        EXPECT_TRUE(test::current(c).record().startToneAudible) << "played now or when ready";
        session->cancel(TelemetryEvent::AbortSource::agent, false);
        for (int i = 0; i < 100 && session->phase() != Phase::idle; ++i)
            scheduler().advance(std::chrono::milliseconds(10));
        ASSERT_EQ(session->phase(), Phase::idle);
        test::agentCapture(c).end();
    }
}

TEST_F(AgentCaptureTest, ResumeAfterPromptWaitsForAFrameAndDropsAnEndedCapture) {
    ASSERT_NO_FATAL_FAILURE(request());
    ASSERT_NO_FATAL_FAILURE(untilStreaming());
    EXPECT_TRUE(test::agentCapture(c).hideForPrompt());
    int resumed = 0;
    test::agentCapture(c).resumeAfterPrompt([&] { ++resumed; });
    scheduler().advance(std::chrono::milliseconds(400));
    EXPECT_EQ(resumed, 1);

    test::agentCapture(c).resumeAfterPrompt([&] { ++resumed; });
    test::agentCapture(c).stop();
    test::agentCapture(c).end();
    scheduler().advance(std::chrono::milliseconds(400));
    EXPECT_EQ(resumed, 1);
    EXPECT_EQ(ended, 1);
}

// The agent loop hears of a failed capture once, through the newest wait it asked for.
TEST_F(AgentCaptureTest, AFailedCaptureReachesTheNewestFailureWaitOnce) {
    using namespace std::chrono_literals;
    ASSERT_NO_FATAL_FAILURE(request());
    ASSERT_NO_FATAL_FAILURE(untilStreaming());
    int replaced = 0;
    int failed = 0;
    test::agentCapture(c).onFailure([&] { ++replaced; });
    test::agentCapture(c).onFailure([&] { ++failed; });
    sim->removeDevice(microphone.uid);
    sim->notifyDeviceChange();
    scheduler().advance(200ms + 4 * 80ms + 10ms);
    EXPECT_EQ(session->phase(), Phase::finalizing);
    EXPECT_EQ(replaced, 0);
    EXPECT_EQ(failed, 1);
}

} // namespace zv::test
