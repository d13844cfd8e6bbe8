// The spoken output of agent mode on a private PulseAudio: the 24 kHz stream output and the
// system voice (flite) reach the null sink; a spoken text finishes once, a stopped one is
// cancelled once.

#include "platform/audio/qt/QtStreamPlayback.h"
#include "platform/speech/linux/FliteSpeechSynthesizer.h"
#include "support/TestEnvironment.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <numbers>

namespace zv::detail_SpeechOutputTest {

using test::scheduler;

double rms(const QByteArray& pcm, qsizetype samples) {
    const qsizetype n = std::min<qsizetype>(samples, pcm.size() / 2);
    const auto* s = reinterpret_cast<const qint16*>(pcm.constData()) + pcm.size() / 2 - n;
    double sum = 0;
    for (qsizetype i = 0; i < n; ++i)
        sum += double(s[i]) * s[i];
    return n ? std::sqrt(sum / double(n)) : 0.0;
}

class SpeechOutput : public ::testing::Test {
protected:
    void SetUp() override {
        if (!qEnvironmentVariableIsSet("ZV_TEST_PULSE")) {
            if (qgetenv("CI") == "true")
                FAIL() << "no private PulseAudio (tests/support/with-pulseaudio.sh) although CI=true";
            GTEST_SKIP() << "needs a private PulseAudio: run through tests/support/with-pulseaudio.sh";
        }
        monitor.start(QStringLiteral("parec"),
                      {QStringLiteral("-d"), QStringLiteral("zv_test_sink.monitor"), QStringLiteral("--raw"),
                       QStringLiteral("--format=s16le"), QStringLiteral("--rate=48000"),
                       QStringLiteral("--channels=1")});
        QObject::connect(&monitor, &QProcess::readyReadStandardOutput,
                         [this] { pcm += monitor.readAllStandardOutput(); });
        ASSERT_TRUE(scheduler().pumpUntil([&] { return pcm.size() > 9600; }))
            << "the monitor records nothing";
    }
    void TearDown() override {
        monitor.kill();
        monitor.waitForFinished(5000);
    }
    // Pumps until the sink has carried something loud.
    double loudest() {
        double top = 0;
        scheduler().pumpUntil([&] {
            top = std::max(top, rms(pcm, 2400));
            return top > 1000;
        });
        return top;
    }

    QProcess monitor;
    QByteArray pcm;
};

TEST_F(SpeechOutput, StreamedBuffersReachTheSinkAndAreReportedHeard) {
    QtStreamPlayback playback;
    struct CountingTap final : StreamTap {
        void tapped(const float*, int n) override { count += n; }
        std::atomic<int> count{0};
    };
    auto tap = std::make_shared<CountingTap>();
    auto out = playback.makeOutput(24000, tap);
    ASSERT_TRUE(out->start().has_value());
    std::vector<float> tone(7200);
    for (std::size_t i = 0; i < tone.size(); ++i)
        tone[i] = 0.5f * float(std::sin(2 * std::numbers::pi * 440.0 * double(i) / 24000.0));
    std::atomic<int> heard{0};
    QObject::connect(out.get(), &StreamOutput::bufferHeard, [&] { ++heard; });
    out->schedule(tone);
    out->schedule(tone);
    out->play();
    EXPECT_GT(loudest(), 1000);
    ASSERT_TRUE(scheduler().pumpUntil([&] { return heard.load() == 2; }));
    EXPECT_GE(tap->count.load(), 14400);
    out->stop();
}

TEST_F(SpeechOutput, TheSystemVoiceFinishesOnceAndAStopIsACancel) {
    FliteSpeechSynthesizer synth;
    ASSERT_FALSE(synth.voices().isEmpty()) << "flite brings an English voice";
    std::vector<quint64> finished, cancelled;
    QObject::connect(&synth, &SpeechSynthesizer::finished, [&](quint64 id) { finished.push_back(id); });
    QObject::connect(&synth, &SpeechSynthesizer::cancelled, [&](quint64 id) { cancelled.push_back(id); });

    const quint64 first =
        synth.speak(QStringLiteral("Hello there."), synth.voiceForLanguage(QStringLiteral("en-US")));
    EXPECT_GT(loudest(), 1000);
    ASSERT_TRUE(scheduler().pumpUntil([&] { return !finished.empty(); }));
    EXPECT_EQ(finished, std::vector<quint64>{first});
    EXPECT_TRUE(cancelled.empty());

    const quint64 second = synth.speak(
        QStringLiteral("This is a much longer sentence that keeps the voice busy for quite a few seconds."),
        std::nullopt);
    ASSERT_TRUE(scheduler().pumpUntil([&] { return rms(pcm, 2400) > 1000; }));
    synth.stopNow();
    ASSERT_TRUE(scheduler().pumpUntil([&] { return !cancelled.empty(); }));
    scheduler().pumpUntil([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_EQ(cancelled, std::vector<quint64>{second});
    EXPECT_EQ(finished, std::vector<quint64>{first}) << "no finish after the stop";

    // The voice speaks again after a stop.
    const quint64 third = synth.speak(QStringLiteral("Once more."), std::nullopt);
    ASSERT_TRUE(scheduler().pumpUntil([&] { return finished.size() == 2; }));
    EXPECT_EQ(finished.back(), third);
}

} // namespace zv::detail_SpeechOutputTest
