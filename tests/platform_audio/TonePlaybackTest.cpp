#include "audio/Tones.h"
#include "platform/audio/qt/QtTonePlayer.h"
#include "support/TestEnvironment.h"

#include <QProcess>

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
    tone->play();
    // Every 50 ms window that arrived is looked at: on a busy machine the recording can come in
    // large pieces, with the tone in the middle of one.
    double loudest = 0;
    qsizetype looked = pcm.size() / 2;
    scheduler().pumpUntil([&] {
        for (; looked + 2400 <= pcm.size() / 2; looked += 2400)
            loudest = std::max(loudest, rms(pcm, 2400, looked + 2400));
        return loudest > 1000;
    });
    EXPECT_GT(loudest, 1000) << "silence before the tone: " << quiet;
    EXPECT_LT(quiet, 50);
    monitor.kill();
    monitor.waitForFinished(5000);
}

} // namespace zv::detail_TonePlaybackTest
