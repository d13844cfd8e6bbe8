#include "audio/CaptureBlocker.h"
#include "audio/CaptureFailure.h"
#include "audio/CaptureStartOrderPolicy.h"

#include "support/TestEnvironment.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace zv {

TEST(CaptureFailureTexts, RawValuesRoundTripExactlyAndTitlesMatchTheNotices) {
    for (const CaptureFailure f : kAllCaptureFailures)
        EXPECT_EQ(captureFailureFromRaw(toRaw(f)), f);
    EXPECT_EQ(captureFailureFromRaw(QStringLiteral("stalled")), CaptureFailure::stalled);
    EXPECT_EQ(captureFailureFromRaw(QStringLiteral("Stalled")), std::nullopt);
    EXPECT_EQ(title(CaptureFailure::reconfigurationFailed), title(CaptureFailure::stalled));
    EXPECT_EQ(title(CaptureFailure::deviceDisconnected), QStringLiteral("Mikrofon nicht verbunden"));
    EXPECT_EQ(hint(CaptureFailure::restartRequired),
              QStringLiteral("Ein Neustart von ZelvanVoice behebt das."));
    EXPECT_EQ(hint(CaptureFailure::silence), std::nullopt);
    EXPECT_EQ(captureSignalFromRaw(QStringLiteral("signal")), CaptureEvidence::Signal::signal);
}

TEST(CaptureNoticePolicy, MissingAudioEscalatesAndSignalResetsTheStreak) {
    using N = CaptureNoticePolicy::Notice;
    using S = CaptureEvidence::Signal;
    CaptureNoticePolicy policy;
    const CaptureTiming long3{3.0, 2.5, -40.0, false};
    EXPECT_EQ(policy.decide(S::noData, false, false, long3), N::noAudio);
    EXPECT_EQ(policy.decide(S::silence, false, false, long3), N::stillNoAudio);
    EXPECT_EQ(CaptureNoticePolicy::hint(N::stillNoAudio, false, std::nullopt),
              QStringLiteral("Ein Neustart von ZelvanVoice hilft meist."));
    EXPECT_EQ(policy.decide(S::signal, true, false, long3), std::nullopt);
    EXPECT_EQ(policy.consecutiveMissingAudio, 0);
    // A reported failure silences the notice but still counts toward the streak.
    EXPECT_EQ(policy.decide(S::noData, false, true, long3), std::nullopt);
    EXPECT_EQ(policy.consecutiveMissingAudio, 1);
}

TEST(CaptureNoticePolicy, ShortTapsAndQuietDictationsGetTheirNotices) {
    using N = CaptureNoticePolicy::Notice;
    using S = CaptureEvidence::Signal;
    struct Case {
        S signal;
        bool hasText;
        CaptureTiming timing;
        std::optional<N> expected;
        int streakAfter;
    };
    const Case cases[] = {
        {S::signal, false, {1.0, 0.5, std::nullopt, false}, N::tooShort, 0},
        {S::noData, false, {1.0, 0.5, std::nullopt, false}, N::tooShort, 1}, // streak left as it was
        {S::signal, false, {3.0, 2.0, -60.0, false}, N::barelyHeard, 0},
        {S::signal, false, {3.0, 2.0, -40.0, false}, N::noText, 0},
        {S::signal, false, {3.0, 2.0, std::nullopt, false}, N::barelyHeard, 0},
        {S::signal, false, {0, std::nullopt, std::nullopt, true}, N::noText, 0},
        {S::signal, false, {1.0, 0.8, -60.0, false}, N::barelyHeard, 0}, // live for 0.8 s is a real attempt
    };
    for (const Case& c : cases) {
        CaptureNoticePolicy policy{1};
        EXPECT_EQ(policy.decide(c.signal, c.hasText, false, c.timing), c.expected);
        EXPECT_EQ(policy.consecutiveMissingAudio, c.streakAfter);
    }
    EXPECT_EQ(CaptureNoticePolicy::hint(N::tooShort, true, std::nullopt),
              QStringLiteral("Halte die Taste und sprich nach dem Ton."));
    EXPECT_EQ(CaptureNoticePolicy::hint(N::tooShort, false, std::nullopt),
              QStringLiteral("Halte die Taste und sprich, sobald der Punkt grün ist."));
    EXPECT_EQ(CaptureNoticePolicy::hint(N::barelyHeard, false, QStringLiteral("USB-Mikro")),
              QStringLiteral("Mikrofon: USB-Mikro"));
    EXPECT_EQ(CaptureNoticePolicy::hint(N::barelyHeard, false, std::nullopt), std::nullopt);
}

TEST(CaptureStartOrder, OverlapOnlyForDistinctWiredOutputWhileTheToneStillPlays) {
    using namespace CaptureStartOrderPolicy;
    const auto in = std::optional<QString>(QStringLiteral("mic"));
    const auto spk = std::optional<QString>(QStringLiteral("speakers"));
    EXPECT_TRUE(allowsOverlap(in, spk, false));
    EXPECT_FALSE(allowsOverlap(spk, spk, false));       // one headset for both
    EXPECT_FALSE(allowsOverlap(in, spk, true));         // wireless output
    EXPECT_FALSE(allowsOverlap(in, spk, std::nullopt)); // transport unreadable
    EXPECT_FALSE(allowsOverlap(std::nullopt, spk, false));
    EXPECT_FALSE(allowsOverlap(QString(), spk, false));

    const Duration now = 10s;
    EXPECT_EQ(order(now + 300ms, true, now, true), Order::duringTone);
    EXPECT_EQ(order(now + 300ms, true, now, false), Order::afterTone);
    EXPECT_EQ(order(now, true, now, true), Order::immediate);
    EXPECT_EQ(order(std::nullopt, true, now, true), Order::immediate);
    EXPECT_EQ(order(now + 300ms, false, now, false), Order::immediate);
}

} // namespace zv

namespace zv {

TEST(CaptureBlocker, OnlyAProgramFileGoneFromItsPathBlocksCapture) {
    EXPECT_EQ(microphoneCaptureBlocker(), std::nullopt); // this test binary is in place
    const QString dir = test::makeTempDir(QStringLiteral("exe"));
    QFile program(dir + QStringLiteral("/program"));
    ASSERT_TRUE(program.open(QIODevice::WriteOnly));
    program.close();
    ASSERT_TRUE(QFile::link(program.fileName(), dir + QStringLiteral("/exe")));
    EXPECT_EQ(microphoneCaptureBlocker(dir + QStringLiteral("/exe")), std::nullopt);
    ASSERT_TRUE(QFile::remove(program.fileName()));
    EXPECT_EQ(microphoneCaptureBlocker(dir + QStringLiteral("/exe")), CaptureFailure::restartRequired);
}

} // namespace zv
