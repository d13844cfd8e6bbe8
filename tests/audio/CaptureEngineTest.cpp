#include "audio/CaptureEngine.h"

#include "foundation/DispatchQueue.h"
#include "foundation/Latch.h"
#include "foundation/Scheduler.h"
#include "platform/audio/sim/SimAudioCapture.h"
#include "support/FrameSink.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <mutex>

using namespace std::chrono_literals;

namespace zv {

namespace detail_CaptureEngineTest {

struct DiagLine {
    QString event;
    DiagFields fields;
};

} // namespace detail_CaptureEngineTest

class CaptureEngineTest : public ::testing::Test, public CaptureDiagnostics {
protected:
    using DiagLine = detail_CaptureEngineTest::DiagLine;

    void captureEvent(const QString& e, const DiagFields& f) override {
        std::lock_guard lock(mutex);
        diagLines.push_back({e, f});
    }
    void captureCount(TelemetryCounter c) override {
        std::lock_guard lock(mutex);
        counters.push_back(c);
    }

    void SetUp() override {
        sim = std::make_shared<sim::SimAudioCapture>();
        sim->addDevice(builtIn);
        sim->addDevice(headset);
        sim->setDefaultInput(builtIn.id);
        engine = CaptureEngine::create(sim, *this);
        test::FrameSink::install(*engine, [this](const QByteArray& b) {
            std::lock_guard lock(mutex);
            frameBytes += b.size();
            if (std::any_of(b.begin(), b.end(), [](char c) { return c != 0; }))
                nonZeroBlocks++;
        });
        QObject::connect(
            engine.get(), &CaptureEngine::liveAudio, engine.get(),
            [this](std::int64_t token) {
                std::lock_guard lock(mutex);
                liveTokens.push_back(token);
            },
            Qt::DirectConnection);
        QObject::connect(
            engine.get(), &CaptureEngine::captureFailed, engine.get(),
            [this](CaptureFailure f, std::int64_t token) {
                std::lock_guard lock(mutex);
                failures.push_back({f, token});
            },
            Qt::DirectConnection);
        QObject::connect(
            engine.get(), &CaptureEngine::healConfirmed, engine.get(),
            [this] {
                std::lock_guard lock(mutex);
                ++healConfirmed;
            },
            Qt::DirectConnection);
        QObject::connect(
            engine.get(), &CaptureEngine::inputSilenceChanged, engine.get(),
            [this](bool silent, std::int64_t) {
                std::lock_guard lock(mutex);
                silentCalls.push_back(silent);
            },
            Qt::DirectConnection);
        engine->setEmitGate(true);
    }

    void TearDown() override {
        engine->shutdown();
        test::scheduler().settle();
        engine.reset();
    }

    // Starts and lets virtual time run until the completion arrived (or `limit` passed).
    std::optional<CaptureResult> start(std::optional<QString> uid, Duration limit = 10s) {
        std::optional<CaptureResult> result;
        std::mutex m;
        engine->start(uid, 7, [&](CaptureResult r) {
            std::lock_guard lock(m);
            result = r;
            startDoneAt = test::scheduler().uptime();
        });
        test::scheduler().settle();
        for (Duration t{0}; t < limit; t += 10ms) {
            {
                std::lock_guard lock(m);
                if (result)
                    break;
            }
            test::scheduler().advance(10ms);
        }
        std::lock_guard lock(m);
        return result;
    }

    std::vector<DiagLine> lines(const QString& event) const {
        std::lock_guard lock(mutex);
        std::vector<DiagLine> out;
        for (const DiagLine& l : diagLines)
            if (l.event == event)
                out.push_back(l);
        return out;
    }
    std::vector<std::pair<CaptureFailure, std::int64_t>> failureCalls() const {
        std::lock_guard lock(mutex);
        return failures;
    }
    std::int64_t bytes() const {
        std::lock_guard lock(mutex);
        return frameBytes;
    }
    void advance(Duration d) { test::scheduler().advance(d); }

    sim::SimInputDevice builtIn{.id = 11,
                                .uid = QStringLiteral("alsa_input.pci-0000_00_1f.3.analog-stereo"),
                                .name = QStringLiteral("Eingebautes Mikrofon"),
                                .transport = AudioTransport::builtIn,
                                .inputChannels = 2,
                                .sampleRate = 48000,
                                .isBuiltIn = true};
    sim::SimInputDevice headset{.id = 22,
                                .uid = QStringLiteral("bluez_input.00_11_22_33_44_55"),
                                .name = QStringLiteral("Headset"),
                                .transport = AudioTransport::bluetooth,
                                .inputChannels = 1,
                                .sampleRate = 16000};

    std::shared_ptr<sim::SimAudioCapture> sim;
    std::shared_ptr<CaptureEngine> engine;
    mutable std::mutex mutex;
    std::vector<DiagLine> diagLines;
    std::vector<TelemetryCounter> counters;
    std::int64_t frameBytes = 0;
    int nonZeroBlocks = 0;
    std::vector<std::int64_t> liveTokens;
    std::vector<std::pair<CaptureFailure, std::int64_t>> failures;
    int healConfirmed = 0;
    std::vector<bool> silentCalls;
    Duration startDoneAt{0};
};

TEST_F(CaptureEngineTest, CapturesTheDefaultInputAsSixteenKilohertzMonoAndSummarisesAtStop) {
    const auto result = start(std::nullopt);
    ASSERT_TRUE(result && result->has_value());
    const auto startLine = lines(QStringLiteral("start"));
    ASSERT_EQ(startLine.size(), 1u);
    EXPECT_EQ(startLine[0].fields.at(QStringLiteral("rate")), QStringLiteral("48000"));
    EXPECT_EQ(startLine[0].fields.at(QStringLiteral("ch")), QStringLiteral("2"));
    EXPECT_EQ(startLine[0].fields.at(QStringLiteral("transport")), QStringLiteral("builtin"));
    EXPECT_EQ(startLine[0].fields.at(QStringLiteral("pin")), QStringLiteral("1"));

    advance(2s);
    // Two seconds of 16-bit samples at 16 kHz, less the resampler's start-up delay.
    EXPECT_GT(bytes(), 2 * 16000 * 2 * 95 / 100);
    EXPECT_LE(bytes(), 2 * 16000 * 2 + 2 * 3755);
    EXPECT_EQ(engine->sessionEvidence().signal, CaptureEvidence::Signal::signal);
    {
        std::lock_guard lock(mutex);
        EXPECT_EQ(liveTokens, std::vector<std::int64_t>{7}); // once per token
    }
    EXPECT_EQ(engine->levelFields(7)->at(QStringLiteral("rate")), QStringLiteral("48000"));
    EXPECT_EQ(engine->levelFields(8), std::nullopt);

    bool stopped = false;
    engine->stop([&] { stopped = true; });
    test::scheduler().settle();
    EXPECT_TRUE(stopped);
    EXPECT_EQ(lines(QStringLiteral("input_summary"))[0].fields.at(QStringLiteral("signal")),
              QStringLiteral("signal"));
    ASSERT_EQ(lines(QStringLiteral("level")).size(), 1u);
    EXPECT_EQ(lines(QStringLiteral("start_steps")).size(), 1u);
    const std::int64_t after = bytes();
    advance(1s);
    EXPECT_EQ(bytes(), after); // nothing after the stop
}

TEST_F(CaptureEngineTest, AnUnresolvableDeviceFailsAfterFiveAttemptsOnTheirSchedule) {
    struct Case {
        QString uid;
        std::optional<AudioDevicePresence> elsewhere;
        CaptureError::Kind expected;
        CaptureFailure failure;
    };
    const Case cases[] = {
        {QStringLiteral("usb-gone"), std::nullopt, CaptureError::Kind::deviceDisconnected,
         CaptureFailure::deviceDisconnected},
        {QStringLiteral("speaker-only"), AudioDevicePresence::present, CaptureError::Kind::deviceUnavailable,
         CaptureFailure::inputUnavailable},
    };
    for (const Case& c : cases) {
        if (c.elsewhere)
            sim->setOtherPresence(c.uid, *c.elsewhere);
        diagLines.clear();
        const Duration begin = test::scheduler().uptime();
        const auto result = start(c.uid);
        ASSERT_TRUE(result && !result->has_value());
        EXPECT_EQ(result->error().kind, c.expected);
        EXPECT_EQ(CaptureEngine::captureFailureKind(result->error(), CaptureFailure::startFailed), c.failure);
        // 5 x (4 x 0.08 s) between resolution tries + 4 x 0.5 s between attempts.
        EXPECT_EQ(startDoneAt - begin, 3600ms);
        EXPECT_EQ(lines(QStringLiteral("start_attempt_failed")).size(), 5u);
        const auto fail = lines(QStringLiteral("start_fail"));
        ASSERT_EQ(fail.size(), 1u);
        EXPECT_EQ(fail[0].fields.at(QStringLiteral("attempts")), QStringLiteral("5"));
    }
}

TEST_F(CaptureEngineTest, StartRetriesAFailingEngineAndSucceedsOnTheThirdAttempt) {
    sim->failNextStarts(2);
    const Duration begin = test::scheduler().uptime();
    const auto result = start(std::nullopt);
    ASSERT_TRUE(result && result->has_value());
    EXPECT_EQ(startDoneAt - begin, 1000ms);
    const auto failed = lines(QStringLiteral("start_attempt_failed"));
    ASSERT_EQ(failed.size(), 2u);
    EXPECT_EQ(failed[0].fields.at(QStringLiteral("err")), QStringLiteral("SimAudio:-10851"));
    EXPECT_EQ(lines(QStringLiteral("start_retry_ok"))[0].fields.at(QStringLiteral("att")),
              QStringLiteral("3"));
    EXPECT_EQ(sim->enginesMade(), 1); // the engine object survives plain start errors
}

TEST_F(CaptureEngineTest, AStopOvertakingTheStartCancelsItBeforeOrBetweenAttempts) {
    // Before the body ran: the control queue is kept busy until the stop was made.
    Latch busy;
    engine->controlQueue().async([&] { Scheduler::current().wait(busy, 1h); });
    std::optional<CaptureResult> first;
    engine->start(std::nullopt, 1, [&](CaptureResult r) { first = r; });
    EXPECT_TRUE(engine->controlStageDescription().endsWith(QStringLiteral("+start_waiting")));
    engine->stop();
    busy.countDown();
    test::scheduler().settle();
    ASSERT_TRUE(first && !first->has_value());
    EXPECT_EQ(first->error().kind, CaptureError::Kind::cancelled);
    EXPECT_EQ(lines(QStringLiteral("start_cancelled"))[0].fields.at(QStringLiteral("at")),
              QStringLiteral("pre"));
    EXPECT_EQ(sim->startsAttempted(), 0);

    // During the pause between attempts.
    sim->failNextStarts(5);
    std::optional<CaptureResult> second;
    engine->start(std::nullopt, 2, [&](CaptureResult r) { second = r; });
    test::scheduler().settle();
    advance(100ms);
    EXPECT_EQ(engine->controlStageDescription(), QStringLiteral("start:retry_sleep"));
    engine->stop();
    advance(500ms);
    ASSERT_TRUE(second && !second->has_value());
    const auto cancelled = lines(QStringLiteral("start_cancelled"));
    ASSERT_EQ(cancelled.size(), 2u);
    EXPECT_EQ(cancelled[1].fields.at(QStringLiteral("at")), QStringLiteral("retry"));
    EXPECT_EQ(cancelled[1].fields.at(QStringLiteral("att")), QStringLiteral("2"));
    EXPECT_EQ(sim->startsAttempted(), 1);
}

TEST_F(CaptureEngineTest, BuffersQueuedBeforeTheStartAreDroppedUntilAFreshOneArrives) {
    sim->updateDevice(builtIn.uid, [](sim::SimInputDevice& s) { s.delivers = false; });
    const std::uint64_t anchor = std::uint64_t(test::scheduler().uptime().count());
    ASSERT_TRUE(start(std::nullopt)->has_value());
    // Captured a second before the start: stale, twice.
    sim->deliverNow(2048, anchor - 1'000'000'000);
    sim->deliverNow(2048, anchor - 900'000'000);
    EXPECT_EQ(bytes(), 0);
    sim->deliverNow(2048, anchor);                 // fresh: disarms the guard
    sim->deliverNow(2048, anchor - 1'000'000'000); // no longer checked
    EXPECT_GT(bytes(), 0);
    engine->stop();
    test::scheduler().settle();
    const auto drop = lines(QStringLiteral("stale_drop"));
    ASSERT_EQ(drop.size(), 1u);
    EXPECT_EQ(drop[0].fields.at(QStringLiteral("n")), QStringLiteral("2"));
    EXPECT_EQ(drop[0].fields.at(QStringLiteral("oldest_ms")), QStringLiteral("1000"));
    EXPECT_EQ(drop[0].fields.at(QStringLiteral("disarm")), QStringLiteral("first_accept"));
}

TEST_F(CaptureEngineTest, ADeviceThatNeverDeliversIsHealedTwiceThenEndsTheRecordingAsStalled) {
    sim->updateDevice(builtIn.uid, [](sim::SimInputDevice& s) { s.delivers = false; });
    ASSERT_TRUE(start(std::nullopt)->has_value());
    advance(3500ms);
    EXPECT_TRUE(lines(QStringLiteral("recover")).empty());
    advance(500ms); // 4 s after the bind
    auto recover = lines(QStringLiteral("recover"));
    ASSERT_EQ(recover.size(), 1u);
    EXPECT_EQ(recover[0].fields.at(QStringLiteral("path")), QStringLiteral("stall"));
    EXPECT_EQ(sim->enginesMade(), 1); // stage 1 keeps the engine
    advance(4s);
    recover = lines(QStringLiteral("recover"));
    ASSERT_EQ(recover.size(), 2u);
    EXPECT_EQ(recover[1].fields.at(QStringLiteral("attempt")), QStringLiteral("2"));
    EXPECT_EQ(sim->enginesMade(), 1); // stage 2 lets the input settle first ...
    advance(300ms);
    EXPECT_EQ(sim->enginesMade(), 2); // ... then starts over with a fresh engine
    EXPECT_TRUE(failureCalls().empty());
    advance(5s);
    ASSERT_EQ(failureCalls().size(), 1u);
    EXPECT_EQ(failureCalls()[0], std::make_pair(CaptureFailure::stalled, std::int64_t(7)));
    EXPECT_EQ(lines(QStringLiteral("capture_failed"))[0].fields.at(QStringLiteral("reason")),
              QStringLiteral("stalled"));
    EXPECT_FALSE(engine->isRunningForTests());
    // A stop after the failure reports nothing more.
    engine->stop();
    test::scheduler().settle();
    EXPECT_EQ(failureCalls().size(), 1u);
}

TEST_F(CaptureEngineTest, DigitalSilenceOnBluetoothIsHealedAndARepairThatHoldsIsConfirmed) {
    sim->updateDevice(headset.uid, [](sim::SimInputDevice& s) { s.amplitude = 0; });
    ASSERT_TRUE(start(headset.uid)->has_value());
    advance(4s);
    ASSERT_EQ(lines(QStringLiteral("recover")).size(), 1u);
    EXPECT_EQ(lines(QStringLiteral("recover"))[0].fields.at(QStringLiteral("path")),
              QStringLiteral("silence"));
    // The healing bind has the shorter 2 s silence deadline; the signal comes back within it.
    sim->updateDevice(headset.uid, [](sim::SimInputDevice& s) { s.amplitude = 0.2f; });
    advance(3s);
    EXPECT_EQ(lines(QStringLiteral("recover")).size(), 1u);
    std::lock_guard lock(mutex);
    EXPECT_EQ(healConfirmed, 1);
    EXPECT_TRUE(failures.empty());
}

TEST_F(CaptureEngineTest, SilenceThroughTheWholeCascadeFailsAsSilenceOnBluetooth) {
    sim->updateDevice(headset.uid, [](sim::SimInputDevice& s) { s.amplitude = 0; });
    ASSERT_TRUE(start(headset.uid)->has_value());
    advance(12s);
    ASSERT_EQ(failureCalls().size(), 1u);
    EXPECT_EQ(failureCalls()[0].first, CaptureFailure::silence);
    EXPECT_EQ(engine->sessionEvidence().signal, CaptureEvidence::Signal::silence);
}

// A muted or silent source of the sound server hands true zeros from the start; rebuilding cannot
// change that, so the recording goes on listening and the first word is heard.
TEST_F(CaptureEngineTest, ZerosFromTheStartAreListenedToWhereARebuildCannotHelp) {
    const sim::SimInputDevice pipe{.id = 33,
                                   .uid = QStringLiteral("zv_test_mic"),
                                   .transport = AudioTransport::virtualDevice,
                                   .isVirtual = true};
    sim->addDevice(pipe);
    for (const QString& uid : {builtIn.uid, pipe.uid}) {
        sim->updateDevice(uid, [](sim::SimInputDevice& s) { s.amplitude = 0; });
        diagLines.clear();
        ASSERT_TRUE(start(uid)->has_value());
        advance(20s);
        EXPECT_TRUE(engine->isRunningForTests()) << uid.toStdString();
        EXPECT_TRUE(failureCalls().empty()) << uid.toStdString();
        EXPECT_TRUE(lines(QStringLiteral("recover")).empty()) << uid.toStdString();
        EXPECT_EQ(lines(QStringLiteral("dead_tolerated")).size(), 1u) << uid.toStdString();
        sim->updateDevice(uid, [](sim::SimInputDevice& s) { s.amplitude = 0.2f; });
        advance(1s);
        EXPECT_EQ(engine->sessionEvidence().signal, CaptureEvidence::Signal::signal) << uid.toStdString();
        engine->stop();
        test::scheduler().settle();
    }
    EXPECT_TRUE(failureCalls().empty());
}

TEST_F(CaptureEngineTest, ADeadSignalIsHealedOnBluetoothButOnlyNotedOnABuiltInMicrophone) {
    for (const auto& [uid, healed] : {std::pair{headset.uid, true}, std::pair{builtIn.uid, false}}) {
        sim->updateDevice(
            uid, [](sim::SimInputDevice& s) { s.nullPattern = {false, false, false, true, true, true}; });
        diagLines.clear();
        ASSERT_TRUE(start(uid)->has_value());
        advance(2s);
        EXPECT_EQ(!lines(QStringLiteral("recover")).empty(), healed) << uid.toStdString();
        EXPECT_EQ(lines(QStringLiteral("dead_tolerated")).size(), healed ? 0u : 1u) << uid.toStdString();
        engine->stop();
        test::scheduler().settle();
    }
}

TEST_F(CaptureEngineTest, ANewDefaultInputMidRecordingIsBoundWithoutEndingTheRecording) {
    ASSERT_TRUE(start(std::nullopt)->has_value());
    advance(1s);
    sim->setDefaultInput(headset.id);
    sim->notifyDeviceChange();
    sim->notifyDeviceChange(); // a burst is evaluated once
    test::scheduler().settle();
    advance(300ms);
    const auto change = lines(QStringLiteral("device_change"));
    ASSERT_EQ(change.size(), 1u);
    EXPECT_EQ(change[0].fields.at(QStringLiteral("rebind")), QStringLiteral("1"));
    const auto starts = lines(QStringLiteral("start"));
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_EQ(starts[1].fields.at(QStringLiteral("transport")), QStringLiteral("bluetooth"));
    const std::int64_t before = bytes();
    advance(1s);
    EXPECT_GT(bytes(), before + 16000);
    EXPECT_TRUE(failureCalls().empty());

    // A list change that leaves the bound device alone rebinds nothing.
    sim->notifyDeviceChange();
    advance(300ms);
    ASSERT_EQ(lines(QStringLiteral("device_change")).size(), 2u);
    EXPECT_EQ(lines(QStringLiteral("device_change"))[1].fields.at(QStringLiteral("rebind")),
              QStringLiteral("0"));
}

TEST_F(CaptureEngineTest, UnpluggingTheRequestedMicrophoneEndsTheRecordingAsDisconnected) {
    ASSERT_TRUE(start(headset.uid)->has_value());
    advance(500ms);
    sim->removeDevice(headset.uid);
    sim->notifyDeviceChange();
    advance(200ms + 4 * 80ms + 10ms);
    ASSERT_EQ(failureCalls().size(), 1u);
    EXPECT_EQ(failureCalls()[0].first, CaptureFailure::deviceDisconnected);
    std::lock_guard lock(mutex);
    EXPECT_EQ(std::count(counters.begin(), counters.end(), TelemetryCounter::audioDeviceLost), 1);
}

TEST_F(CaptureEngineTest, TheEchoOfOwnPinningIsToleratedOnceAndAStoppedEngineIsSetUpAgain) {
    ASSERT_TRUE(start(std::nullopt)->has_value());
    // Right after the engine pinned the built-in microphone, same format, engine still running.
    sim->raiseConfigurationChange(false);
    advance(50ms);
    auto change = lines(QStringLiteral("device_change"));
    ASSERT_EQ(change.size(), 1u);
    EXPECT_EQ(change[0].fields.at(QStringLiteral("rebind")), QStringLiteral("0"));
    EXPECT_EQ(change[0].fields.at(QStringLiteral("echo")), QStringLiteral("1"));
    advance(300ms); // the echo check sees buffers arriving
    EXPECT_EQ(lines(QStringLiteral("device_change")).size(), 1u);
    EXPECT_EQ(lines(QStringLiteral("start")).size(), 1u);

    // A second change for the same pinning is no echo; this one also stopped the engine.
    sim->raiseConfigurationChange(true);
    advance(50ms);
    change = lines(QStringLiteral("device_change"));
    ASSERT_EQ(change.size(), 2u);
    EXPECT_EQ(change[1].fields.at(QStringLiteral("rebind")), QStringLiteral("1"));
    EXPECT_EQ(lines(QStringLiteral("start")).size(), 2u);
    const std::int64_t before = bytes();
    advance(500ms);
    EXPECT_GT(bytes(), before);
    EXPECT_TRUE(failureCalls().empty());
}

TEST_F(CaptureEngineTest, ReSetupRetriesFailingBindsAndAStopDuringThePauseEndsItQuietly) {
    ASSERT_TRUE(start(std::nullopt)->has_value());
    advance(1s);
    sim->failNextStarts(2);
    sim->raiseConfigurationChange();
    advance(40ms + 10ms);
    advance(1100ms);
    EXPECT_EQ(lines(QStringLiteral("reconfig_retry_ok"))[0].fields.at(QStringLiteral("attempts")),
              QStringLiteral("3"));
    EXPECT_TRUE(failureCalls().empty());

    sim->failNextStarts(5);
    sim->raiseConfigurationChange();
    advance(50ms);
    engine->stop();
    advance(3s);
    EXPECT_TRUE(test::logs().containsAnywhere(QStringLiteral("Re-Setup-Anläufe abgebrochen")));
    EXPECT_TRUE(failureCalls().empty());
    EXPECT_TRUE(lines(QStringLiteral("reconfig_fail")).empty());
}

TEST_F(CaptureEngineTest, MutedCaptureDeliversZerosAndAnnouncesLiveAudioOnlyAfterTheFade) {
    engine->setMuteUntilUptimeNs(CaptureEngine::kMuteIndefinitely);
    ASSERT_TRUE(start(std::nullopt)->has_value());
    advance(1s);
    {
        std::lock_guard lock(mutex);
        EXPECT_GT(frameBytes, 0);
        EXPECT_EQ(nonZeroBlocks, 0);
        EXPECT_TRUE(liveTokens.empty());
    }
    EXPECT_FALSE(engine->speechDetector().floorDb.has_value());
    engine->muteInput(0);
    advance(200ms);
    std::lock_guard lock(mutex);
    EXPECT_GT(nonZeroBlocks, 0);
    EXPECT_EQ(liveTokens.size(), 1u);
}

} // namespace zv

namespace zv {

TEST_F(CaptureEngineTest, PreselectionPinsAheadAndTheStartUsesThatEngine) {
    engine->preselect(headset.uid);
    test::scheduler().settle();
    const auto pre = lines(QStringLiteral("preselect"));
    ASSERT_EQ(pre.size(), 1u);
    EXPECT_EQ(pre[0].fields.at(QStringLiteral("pin")), QStringLiteral("1"));
    ASSERT_TRUE(start(headset.uid)->has_value());
    const auto startLine = lines(QStringLiteral("start"));
    ASSERT_EQ(startLine.size(), 1u);
    EXPECT_EQ(startLine[0].fields.at(QStringLiteral("reuse")), QStringLiteral("0"));
    EXPECT_EQ(startLine[0].fields.at(QStringLiteral("pin")), QStringLiteral("0")); // already pinned
    EXPECT_EQ(sim->enginesMade(), 1);
}

TEST_F(CaptureEngineTest, OverlongBuffersAreDroppedAndCountedAtStop) {
    sim->updateDevice(builtIn.uid, [](sim::SimInputDevice& s) { s.delivers = false; });
    ASSERT_TRUE(start(std::nullopt)->has_value());
    sim->deliverNow(49152, std::nullopt); // 48 kHz limit: 1.024 s
    const std::int64_t accepted = bytes();
    EXPECT_GT(accepted, 0);
    sim->deliverNow(49153, std::nullopt);
    sim->deliverNow(50000, std::nullopt);
    EXPECT_EQ(bytes(), accepted);
    engine->stop();
    test::scheduler().settle();
    const auto oversize = lines(QStringLiteral("tap_oversize"));
    ASSERT_EQ(oversize.size(), 1u);
    EXPECT_EQ(oversize[0].fields.at(QStringLiteral("n")), QStringLiteral("2"));
    EXPECT_EQ(oversize[0].fields.at(QStringLiteral("frames")), QStringLiteral("50000"));
    // 49152 input frames make about 16384 output frames, more than one output buffer holds.
    EXPECT_EQ(lines(QStringLiteral("tap_split")).size(), 1u);
}

} // namespace zv
