#include "audio/CaptureEngine.h"
#include "platform/audio/AudioCapture.h"
#include "support/FrameSink.h"
#include "support/PipeMic.h"
#include "support/TestEnvironment.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <fcntl.h>
#include <mutex>
#include <numbers>
#include <sys/timerfd.h>
#include <thread>
#include <unistd.h>

using namespace std::chrono_literals;

namespace zv {

namespace detail_CaptureRealTest {

using PipeMic = test::PipeMic;
constexpr double kMicRate = test::kPipeMicRate;

std::vector<float> sine(double freq, float amplitude, double seconds) {
    std::vector<float> out(std::size_t(seconds * kMicRate));
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = amplitude * float(std::sin(2 * std::numbers::pi * freq * double(i) / kMicRate));
    return out;
}

bool havePulse() {
    return qgetenv("ZV_TEST_PULSE") == "1";
}

QString pactl(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral("pactl"), args);
    test::scheduler().pumpUntil([&] { return p.state() == QProcess::NotRunning; });
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

} // namespace detail_CaptureRealTest

class CaptureRealTest : public ::testing::Test, public CaptureDiagnostics {
protected:
    void captureEvent(const QString& event, const DiagFields& fields) override {
        std::lock_guard lock(mutex);
        diag.emplace_back(event, fields);
    }
    void captureCount(TelemetryCounter) override {}

    void SetUp() override {
        if (!detail_CaptureRealTest::havePulse()) {
            if (qgetenv("CI") == "true")
                FAIL() << "no private PulseAudio daemon (tests/support/with-pulseaudio.sh)";
            GTEST_SKIP() << "no private PulseAudio daemon (run under tests/support/with-pulseaudio.sh)";
        }
        audio = makeAudioCapture(PlatformChoice::Real);
        engine = CaptureEngine::create(audio, *this);
        test::FrameSink::install(*engine, [this](const QByteArray& block) {
            std::lock_guard lock(mutex);
            const auto* s = reinterpret_cast<const std::int16_t*>(block.constData());
            samples.insert(samples.end(), s, s + block.size() / 2);
        });
        QObject::connect(
            engine.get(), &CaptureEngine::captureFailed, engine.get(),
            [this](CaptureFailure failure, std::int64_t) {
                std::lock_guard lock(mutex);
                failures.push_back(failure);
            },
            Qt::DirectConnection);
        engine->setEmitGate(true);
    }
    void TearDown() override {
        if (!engine)
            return;
        std::atomic<bool> done{false};
        engine->shutdown([&] { done = true; });
        test::scheduler().pumpUntil([&] { return done.load(); });
        engine.reset();
    }

    bool startOn(const QString& uid) {
        std::atomic<int> started{-1};
        engine->start(uid, 1, [&](CaptureResult r) { started = r.has_value() ? 1 : 0; });
        test::scheduler().pumpUntil([&] { return started != -1; }, 15s);
        return started == 1;
    }
    std::size_t sampleCount() const {
        std::lock_guard lock(mutex);
        return samples.size();
    }
    bool saw(const QString& event) const {
        std::lock_guard lock(mutex);
        return std::any_of(diag.begin(), diag.end(), [&](const auto& l) { return l.first == event; });
    }

    std::shared_ptr<AudioCapture> audio;
    std::shared_ptr<CaptureEngine> engine;
    mutable std::mutex mutex;
    std::vector<std::int16_t> samples;
    std::vector<CaptureFailure> failures;
    std::vector<std::pair<QString, DiagFields>> diag;
};

TEST_F(CaptureRealTest, AKnownSignalOnThePipeMicrophoneArrivesAsSixteenKilohertzFramesOfItsLevelAndPitch) {
    detail_CaptureRealTest::PipeMic mic(qgetenv("ZV_TEST_PULSE_MIC_FIFO"));
    ASSERT_TRUE(mic.isOpen());
    ASSERT_TRUE(startOn(QString::fromUtf8(qgetenv("ZV_TEST_PULSE_MIC"))));
    // 1 kHz at half of full scale for 1.5 s.
    mic.splice(detail_CaptureRealTest::sine(1000, 0.5f, 1.5));
    // Only while holding `mutex`.
    const auto loudStart = [&]() -> std::optional<std::size_t> {
        for (std::size_t i = 0; i < samples.size(); ++i)
            if (std::abs(samples[i]) > 8000)
                return i;
        return std::nullopt;
    };
    ASSERT_TRUE(test::scheduler().pumpUntil(
        [&] {
            std::lock_guard lock(mutex);
            const auto s = loudStart();
            return s && samples.size() >= *s + 1600 + 16000;
        },
        20s))
        << "captured " << sampleCount() << " samples";
    std::vector<std::int16_t> window;
    {
        std::lock_guard lock(mutex);
        const std::size_t from = *loudStart() + 1600; // skip the onset
        window.assign(samples.begin() + std::ptrdiff_t(from), samples.begin() + std::ptrdiff_t(from + 16000));
    }
    double sum = 0;
    int crossings = 0;
    for (std::size_t i = 0; i < window.size(); ++i) {
        sum += double(window[i]) * window[i];
        if (i > 0 && (window[i - 1] < 0) != (window[i] < 0))
            ++crossings;
    }
    const double rms = std::sqrt(sum / double(window.size()));
    EXPECT_NEAR(20 * std::log10(rms / (0.5 * 32767 / std::sqrt(2.0))), 0.0, 1.0) << "rms " << rms;
    // One second at 16 kHz holds 1000 periods: 2000 sign changes.
    EXPECT_NEAR(crossings, 2000, 10);
}

TEST_F(CaptureRealTest, UnloadingTheSourceMidCaptureEndsTheRecordingThroughTheDeviceChangePath) {
    const QString uid = QStringLiteral("zv_unplug_mic");
    const QString fifo = test::makeTempDir(QStringLiteral("unplug")) + QStringLiteral("/mic.fifo");
    const QString module = detail_CaptureRealTest::pactl(
        {QStringLiteral("load-module"), QStringLiteral("module-pipe-source"),
         QStringLiteral("source_name=") + uid, QStringLiteral("file=") + fifo,
         QStringLiteral("format=float32le"), QStringLiteral("rate=48000"), QStringLiteral("channels=1")});
    ASSERT_FALSE(module.isEmpty());
    detail_CaptureRealTest::PipeMic mic(fifo.toUtf8());
    ASSERT_TRUE(mic.isOpen());
    ASSERT_TRUE(test::scheduler().pumpUntil(
        [&] { return audio->presence(uid) == AudioDevicePresence::present; }, 10s));
    ASSERT_TRUE(startOn(uid));
    mic.splice(detail_CaptureRealTest::sine(440, 0.3f, 5));
    ASSERT_TRUE(test::scheduler().pumpUntil([&] { return sampleCount() > 8000; }, 15s));

    detail_CaptureRealTest::pactl({QStringLiteral("unload-module"), module});
    ASSERT_TRUE(test::scheduler().pumpUntil(
        [&] { return audio->presence(uid) == AudioDevicePresence::absent; }, 10s));
    // The change is debounced on virtual time; let it pass in small steps.
    ASSERT_TRUE(test::scheduler().pumpUntil(
        [&] {
            test::scheduler().advance(50ms);
            std::lock_guard lock(mutex);
            return !failures.empty();
        },
        15s));
    std::lock_guard lock(mutex);
    EXPECT_EQ(failures, std::vector<CaptureFailure>{CaptureFailure::deviceDisconnected});
    EXPECT_FALSE(std::any_of(diag.begin(), diag.end(),
                             [](const auto& l) { return l.first == QLatin1String("recover"); }));
}

} // namespace zv
