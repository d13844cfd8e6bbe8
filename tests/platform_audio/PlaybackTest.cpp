#include "audio/NormalisedPlayback.h"
#include "platform/audio/AudioPlayback.h"
#include "platform/audio/qt/QtAudioPlayback.h"
#include "platform/audiofile/AudioFile.h"
#include "support/TestEnvironment.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>

namespace zv {

namespace detail_PlaybackTest {

// Recorded samples of one channel in [from, from + count).
double rms(const std::vector<float>& s, std::size_t from, std::size_t count) {
    double sum = 0;
    for (std::size_t i = from; i < from + count; ++i)
        sum += double(s[i]) * s[i];
    return std::sqrt(sum / double(count));
}

int upwardCrossings(const std::vector<float>& s, std::size_t from, std::size_t count) {
    int n = 0;
    for (std::size_t i = from + 1; i < from + count; ++i)
        n += s[i - 1] < 0 && s[i] >= 0;
    return n;
}

// Records the null sink's monitor as 16 kHz mono float through `parec`, a child of this test.
class MonitorRecorder {
public:
    MonitorRecorder() {
        process_.setProgram(QStringLiteral("parec"));
        process_.setArguments({QStringLiteral("--device=zv_test_sink.monitor"), QStringLiteral("--raw"),
                               QStringLiteral("--format=float32le"), QStringLiteral("--rate=16000"),
                               QStringLiteral("--channels=1"), QStringLiteral("--latency-msec=20")});
        QObject::connect(&process_, &QProcess::readyReadStandardOutput,
                         [this] { bytes_.append(process_.readAllStandardOutput()); });
        process_.start();
    }
    ~MonitorRecorder() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            test::scheduler().pumpUntil([this] { return process_.state() == QProcess::NotRunning; });
        }
    }
    bool started() {
        test::scheduler().pumpUntil([this] { return process_.state() != QProcess::Starting; });
        return process_.state() == QProcess::Running;
    }
    std::vector<float> samples() const {
        std::vector<float> out(static_cast<std::size_t>(bytes_.size()) / sizeof(float));
        if (!out.empty())
            std::memcpy(out.data(), bytes_.constData(), out.size() * sizeof(float));
        return out;
    }
    // The loudest stretch of `window` samples recorded so far (start index, level).
    std::pair<std::size_t, double> loudest(std::size_t window) const {
        const auto s = samples();
        std::pair<std::size_t, double> best{0, 0};
        for (std::size_t from = 0; from + window <= s.size(); from += window / 4)
            if (const double level = rms(s, from, window); level > best.second)
                best = {from, level};
        return best;
    }

private:
    QProcess process_;
    QByteArray bytes_;
};

} // namespace detail_PlaybackTest

TEST(PlaybackPullSource, AppliesTheGainToQueuedFramesAndFollowsThemWithSilence) {
    // Two frames of a WAVE, read through the real file layer.
    auto files = makeAudioFiles(PlatformChoice::Real);
    const QString path = test::makeTempDir() + QStringLiteral("/pull.wav");
    const std::vector<float> samples{0.25f, -0.125f, 0.5f, 0.0625f};
    {
        auto writer = files->createForWriting(path, AudioFileSettings{AudioFileType::WavPcm16, 16000, 1, 0});
        ASSERT_TRUE(writer.has_value());
        ASSERT_TRUE((*writer)->write(samples.data(), 4).has_value());
    }
    PlaybackPullSource source(*files->openForReading(path), 20 * std::log10(2.0f)); // +6 dB: twice
    std::vector<float> out(5, 9.0f);
    source.pull(out.data(), 5);
    EXPECT_EQ(out, std::vector<float>(5, 0.0f)) << "silence before play";
    source.schedule(1, 2);
    source.setPlaying(true);
    source.pull(out.data(), 5);
    EXPECT_NEAR(out[0], -0.25f, 1e-6);
    EXPECT_NEAR(out[1], 1.0f, 1e-6);
    EXPECT_EQ(std::vector<float>(out.begin() + 2, out.end()), std::vector<float>(3, 0.0f));
    source.setBufferedFrames(1);
    EXPECT_EQ(source.sampleTime(), 2) << "never past the queued audio";
    source.clear();
    EXPECT_EQ(source.sampleTime(), std::nullopt);
}

TEST(PlaybackOnPulseAudio, ANormalisedRecordingReachesTheSinkAtTheTargetLevel) {
    namespace d = detail_PlaybackTest;
    if (qgetenv("ZV_TEST_PULSE") != "1") {
        if (qgetenv("CI") == "true")
            FAIL() << "no private PulseAudio (tests/support/with-pulseaudio.sh)";
        GTEST_SKIP() << "no private PulseAudio (tests/support/with-pulseaudio.sh)";
    }
    auto files = makeAudioFiles(PlatformChoice::Real);
    const QString path = test::makeTempDir() + QStringLiteral("/quiet.m4a");
    // Two seconds of 440 Hz at -32 dBFS (peak -29 dBFS): normalising lifts it by 12 dB to -20 dBFS.
    const double amplitude = std::pow(10.0, -32.0 / 20.0) * std::sqrt(2.0);
    {
        std::vector<float> tone(32000);
        for (std::size_t i = 0; i < tone.size(); ++i)
            tone[i] = float(amplitude * std::sin(2 * std::numbers::pi * 440 * double(i) / 16000));
        auto writer = files->createForWriting(path, AudioFileSettings{});
        ASSERT_TRUE(writer.has_value());
        ASSERT_TRUE((*writer)->write(tone.data(), std::int64_t(tone.size())).has_value());
    }

    d::MonitorRecorder monitor;
    ASSERT_TRUE(monitor.started()) << "parec did not start";
    std::vector<NormalisedPlayback::Progress> updates;
    auto player = NormalisedPlayback::create(path, files, makeAudioPlayback(PlatformChoice::Real));
    QObject::connect(player.get(), &NormalisedPlayback::updated,
                     [&](NormalisedPlayback::Progress p) { updates.push_back(p); });
    player->play();
    ASSERT_TRUE(test::scheduler().pumpUntil([&] { return !updates.empty(); }));
    EXPECT_EQ(updates.front().duration, 2.0);
    EXPECT_TRUE(updates.front().isPlaying) << "the output started";

    // Half a second of the tone arrives at the sink's monitor.
    const std::size_t window = 8000;
    const bool heard = test::scheduler().pumpUntil([&] { return monitor.loudest(window).second > 0.05; },
                                                   std::chrono::seconds(20));
    ASSERT_TRUE(heard) << "no signal at zv_test_sink.monitor";
    // Let the whole window fill with tone, then judge level and pitch.
    const std::size_t from = monitor.loudest(window).first;
    test::scheduler().pumpUntil([&] { return monitor.samples().size() >= from + 2 * window; },
                                std::chrono::seconds(5));
    const auto [start, loudest] = monitor.loudest(window);
    EXPECT_NEAR(20 * std::log10(loudest), -20.0, 2.0);
    EXPECT_NEAR(d::upwardCrossings(monitor.samples(), start, window), 220, 6);

    player->pause();
    ASSERT_TRUE(test::scheduler().pumpUntil([&] { return !updates.back().isPlaying; }));
    EXPECT_GT(updates.back().currentTime, 0.0) << "the position follows the output";
    EXPECT_LE(updates.back().currentTime, 2.0);
    player->stop();
    ASSERT_TRUE(test::scheduler().pumpUntil([&] {
        return updates.back() == NormalisedPlayback::Progress{0, 2.0, false};
    }));
}

} // namespace zv
