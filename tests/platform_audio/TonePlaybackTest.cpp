#include "audio/Tones.h"
#include "platform/audio/qt/QtTonePlayer.h"
#include "support/TestEnvironment.h"

#include <QProcess>

#include <functional>

#include <gtest/gtest.h>

#include <cmath>

namespace zv::detail_TonePlaybackTest {

using namespace std::chrono_literals;
using test::scheduler;

// Root mean square of the `samples` 16-bit samples in `pcm` that end at sample `end`.
double rms(const QByteArray& pcm, qsizetype samples, qsizetype end) {
    const qsizetype n = std::min<qsizetype>(samples, end);
    const auto* s = reinterpret_cast<const qint16*>(pcm.constData()) + end - n;
    double sum = 0;
    for (qsizetype i = 0; i < n; ++i)
        sum += double(s[i]) * s[i];
    return n ? std::sqrt(sum / double(n)) : 0.0;
}

// Root mean square of the newest `samples` 16-bit samples in `pcm`.
double rms(const QByteArray& pcm, qsizetype samples) {
    return rms(pcm, samples, pcm.size() / 2);
}

// A WAV of `frames` frames from `sample(frame, channel)`, written as the format says.
QByteArray wav(int rate, int channels, int bits, bool isFloat, int frames,
               const std::function<double(int, int)>& sample) {
    QByteArray data;
    for (int frame = 0; frame < frames; ++frame) {
        for (int channel = 0; channel < channels; ++channel) {
            const double v = sample(frame, channel);
            if (isFloat) {
                const float f = float(v);
                data.append(reinterpret_cast<const char*>(&f), 4);
            } else if (bits == 8) {
                data.append(char(quint8(std::lround(v * 127 + 128))));
            } else {
                const qint32 full = qint32(std::lround(v * 2147483647.0));
                const auto* bytes = reinterpret_cast<const char*>(&full);
                data.append(bytes + 4 - bits / 8, bits / 8);
            }
        }
    }
    auto le = [](quint32 value, int size) {
        QByteArray out;
        for (int i = 0; i < size; ++i)
            out.append(char((value >> (8 * i)) & 0xFF));
        return out;
    };
    QByteArray file = "RIFF" + le(quint32(36 + data.size()), 4) + "WAVEfmt " + le(16, 4) + le(isFloat ? 3 : 1, 2) +
                      le(quint32(channels), 2) + le(quint32(rate), 4) +
                      le(quint32(rate * channels * bits / 8), 4) + le(quint32(channels * bits / 8), 2) +
                      le(quint32(bits), 2) + "data" + le(quint32(data.size()), 4);
    return file + data;
}

// Every format a tone may come in turns into the same mono samples at the output's rate: the
// channels averaged, other rates resampled; what is no WAV gives nothing.
TEST(TonePlayback, TonesOfEveryFormatBecomeMonoSamplesAtTheOutputsRate) {
    using detail_QtTonePlayer::decodeMono;
    auto ramp = [](int frame, int channel) { return (channel == 0 ? 0.5 : -0.25) * frame / 100.0; };
    struct Case {
        int rate, channels, bits;
        bool isFloat;
        std::size_t expectedSize;
        double tolerance;
    };
    for (const Case& c : {Case{48000, 1, 16, false, 100, 1e-4}, Case{48000, 2, 16, false, 100, 1e-4},
                          Case{48000, 2, 24, false, 100, 1e-6}, Case{48000, 1, 32, false, 100, 1e-6},
                          Case{48000, 2, 32, true, 100, 1e-6}, Case{48000, 1, 8, false, 100, 1e-2},
                          Case{24000, 2, 16, false, 200, 1e-4}}) {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz, " << c.channels << " channels, " << c.bits << " bits");
        const std::vector<float> mono =
            decodeMono(wav(c.rate, c.channels, c.bits, c.isFloat, 100, ramp), 48000);
        ASSERT_EQ(mono.size(), c.expectedSize);
        const double step = double(c.rate) / 48000;
        for (std::size_t i = 0; i < mono.size(); i += 37) {
            const double frame = double(i) * step;
            const double expected =
                c.channels == 1 ? ramp(0, 0) + 0.5 * frame / 100.0 : (0.5 - 0.25) / 2 * frame / 100.0;
            EXPECT_NEAR(mono[i], expected, c.tolerance) << "sample " << i;
        }
    }
    EXPECT_TRUE(decodeMono(QByteArray("RIFF----WAVEnothing"), 48000).empty());
}

TEST(TonePlayback, ToneReachesTheOutput) {
    if (!qEnvironmentVariableIsSet("ZV_TEST_PULSE")) {
        if (qgetenv("CI") == "true")
            FAIL() << "no private PulseAudio (tests/support/with-pulseaudio.sh) although CI=true";
        GTEST_SKIP() << "needs a private PulseAudio: run through tests/support/with-pulseaudio.sh";
    }
    QProcess monitor;
    monitor.start(QStringLiteral("parec"), {QStringLiteral("-d"), QStringLiteral("zv_test_sink.monitor"),
                                            QStringLiteral("--raw"), QStringLiteral("--format=s16le"),
                                            QStringLiteral("--rate=48000"), QStringLiteral("--channels=1")});
    QByteArray pcm;
    QObject::connect(&monitor, &QProcess::readyReadStandardOutput,
                     [&] { pcm += monitor.readAllStandardOutput(); });
    ASSERT_TRUE(scheduler().pumpUntil([&] { return pcm.size() > 9600; })) << "the monitor records nothing";
    const double quiet = rms(pcm, 4800);

    QtTonePlayback playback;
    auto tone =
        playback.load(DictationTones::defaultResourceFolder() + QStringLiteral("/ton-sanft-start.wav"), 1.0f);
    ASSERT_TRUE(tone);
    EXPECT_NEAR(double(std::chrono::duration_cast<std::chrono::milliseconds>(tone->duration()).count()), 290,
                5);
    EXPECT_LT(quiet, 50);
    // Every 50 ms window that arrived is looked at: on a busy machine the recording can come in
    // large pieces, with the tone in the middle of one.
    qsizetype looked = pcm.size() / 2;
    auto windows = [&](const std::function<bool(double)>& stopAt) {
        return scheduler().pumpUntil([&] {
            for (; looked + 2400 <= pcm.size() / 2; looked += 2400)
                if (stopAt(rms(pcm, 2400, looked + 2400)))
                    return true;
            return false;
        });
    };
    // Played, played again once it has ended, and once more while it sounds: each play is heard.
    for (const char* round : {"first", "after its end", "while it sounds"}) {
        SCOPED_TRACE(round);
        tone->play();
        EXPECT_TRUE(tone->isPlaying());
        EXPECT_TRUE(windows([](double level) { return level > 1000; })) << "silence before: " << quiet;
        if (std::string_view(round) == "while it sounds")
            tone->play();
        EXPECT_TRUE(scheduler().pumpUntil([&] { return !tone->isPlaying(); }));
        EXPECT_TRUE(windows([](double level) { return level < 50; })) << "the tone did not end";
    }
    monitor.kill();
    monitor.waitForFinished(5000);
}

} // namespace zv::detail_TonePlaybackTest
