#include "audio/CaptureSignal.h"
#include "audio/CaptureEngine.h"
#include "audio/MonoDownmix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

namespace zv {

TEST(CaptureDownmix, AveragesInChannelOrderInSinglePrecisionForBothLayouts) {
    const float a[] = {0.5f, 0.25f, 2.0f, 3.0f};
    const float b[] = {-0.5f, 0.75f, 0.0f, 1.0f};
    const float* planar[] = {a, b};
    float out[5] = {9, 9, 9, 9, 9};
    downmixToMono(planar, 2, 4, false, out);
    EXPECT_EQ(std::vector<float>(out, out + 5), (std::vector<float>{0.0f, 0.5f, 1.0f, 2.0f, 9.0f}));

    const float inter[] = {0.5f, -0.5f, 0.25f, 0.75f, 2.0f, 0.0f, 3.0f, 1.0f};
    const float* interPtr[] = {inter};
    float out2[4];
    downmixToMono(interPtr, 2, 4, true, out2);
    EXPECT_EQ(std::vector<float>(out2, out2 + 4), std::vector<float>(out, out + 4));

    // 1e8 + 1 is 1e8 in float: the sum in channel order is exactly 0.
    const float big[] = {1.0e8f}, one[] = {1.0f}, neg[] = {-1.0e8f};
    const float* three[] = {big, one, neg};
    float out3 = 7;
    downmixToMono(three, 3, 1, false, &out3);
    EXPECT_EQ(out3, 0.0f);

    float untouched = 5;
    downmixToMono(planar, 2, 0, false, &untouched);
    EXPECT_EQ(untouched, 5.0f);
}

TEST(CaptureConversion, ClampsRoundsHalfAwayAndTurnsNaNIntoSilence) {
    EXPECT_EQ(captureSampleToInt16(1.0f), 32767);
    EXPECT_EQ(captureSampleToInt16(1.5f), 32767);
    EXPECT_EQ(captureSampleToInt16(-1.0f), -32767);
    EXPECT_EQ(captureSampleToInt16(-3.0f), -32767);
    EXPECT_EQ(captureSampleToInt16(0.5f / 32767.0f), 1);
    EXPECT_EQ(captureSampleToInt16(-0.5f / 32767.0f), -1);
    EXPECT_EQ(captureSampleToInt16(std::numeric_limits<float>::quiet_NaN()), 0);
}

TEST(CaptureHighpass, RemovesDcAndPassesSpeechWithButterworthGains) {
    SpeechHighpass dc;
    std::vector<std::int16_t> constant(1600, 1000);
    dc.process(constant);
    EXPECT_EQ(constant[0], 960);
    for (std::size_t i = 800; i < constant.size(); ++i) // from 50 ms on
        ASSERT_EQ(constant[i], 0) << i;

    const auto gainDb = [](double freq) {
        SpeechHighpass f;
        std::vector<std::int16_t> s(16000);
        for (std::size_t i = 0; i < s.size(); ++i)
            s[i] =
                std::int16_t(std::lround(10000 * std::sin(2 * std::numbers::pi * freq * double(i) / 16000)));
        f.process(s);
        double sum = 0;
        for (std::size_t i = 8000; i < s.size(); ++i)
            sum += double(s[i]) * double(s[i]);
        return 20 * std::log10(std::sqrt(sum / 8000) / (10000 / std::sqrt(2.0)));
    };
    EXPECT_NEAR(gainDb(80), -3.0, 0.2);
    EXPECT_NEAR(gainDb(40), -24.0, 0.5);
    EXPECT_NEAR(gainDb(1000), 0.0, 0.05);
}

TEST(CaptureMuteWindow, ZeroesThenFadesInOverFifteenMillisecondsWithoutOverflow) {
    const std::uint64_t t0 = 1'000'000'000'000;
    std::vector<std::int16_t> s(480, 3000);        // 30 ms at 16 kHz
    applyMuteWindow(s, t0, 16000, t0 - 5'000'000); // the piece starts 5 ms after the mute end
    EXPECT_EQ(s[0], 3000 * 5 / 15);
    EXPECT_EQ(s[80], 3000 * 10 / 15); // 5 ms later
    EXPECT_EQ(s[159], std::int16_t(3000LL * 14937500 / 15000000));
    EXPECT_EQ(s[160], 3000); // 10 ms in: fade over
    EXPECT_EQ(s[479], 3000);

    std::vector<std::int16_t> muted(480, 3000);
    applyMuteWindow(muted, t0, 16000, CaptureEngine::kMuteIndefinitely);
    EXPECT_TRUE(std::all_of(muted.begin(), muted.end(), [](std::int16_t v) { return v == 0; }));

    std::vector<std::int16_t> late(480, 3000);
    applyMuteWindow(late, t0, 16000, t0 - 15'000'000);
    EXPECT_EQ(late[0], 3000);
}

TEST(CaptureLevels, QuietnessLevelsMeterAndPeaks) {
    const std::vector<std::int16_t> zeros(320, 0);
    EXPECT_EQ(pieceLevelDb(zeros), -120.0);
    EXPECT_TRUE(isQuietPiece(zeros));
    std::vector<std::int16_t> four(320, 0);
    four[17] = 4;
    EXPECT_FALSE(isQuietPiece(four));
    const std::vector<std::int16_t> full(320, -32768);
    EXPECT_NEAR(pieceLevelDb(full), 0.0, 1e-9);

    // Rising towards a steady -15 dB with 40 ms, falling back with 200 ms.
    const float up = nextMeterLevel(0, 640, -15);
    EXPECT_NEAR(up, 1 - std::exp(-1.0), 1e-6);
    const float down = nextMeterLevel(1, 3200, -120);
    EXPECT_NEAR(down, std::exp(-1.0), 1e-6);

    const float l[] = {0.5f, -1.5f}, r[] = {1.25f, 0.1f};
    const float* ch[] = {l, r};
    const RawPeakReading peak = measureRawPeak(ch, 2, 2, false);
    EXPECT_FLOAT_EQ(peak.peak, 1.5f);
    EXPECT_EQ(peak.overs, 2);
}

TEST(CaptureTransport, NamesAndWhetherRebuildingCanHelp) {
    EXPECT_EQ(captureTransportName(AudioTransport::bluetoothLE), QStringLiteral("bluetoothle"));
    EXPECT_EQ(captureTransportName(AudioTransport::usb), QStringLiteral("usb"));
    EXPECT_EQ(captureTransportName(1234), QStringLiteral("other(1234)"));
    EXPECT_TRUE(captureRebuildCanHelp(QStringLiteral("bluetooth"), {}));
    EXPECT_TRUE(captureRebuildCanHelp(QStringLiteral("?"), {}));
    EXPECT_FALSE(captureRebuildCanHelp(QStringLiteral("builtin"), {}));
    EXPECT_FALSE(captureRebuildCanHelp(QStringLiteral("aggregate"), {}));
    EXPECT_TRUE(
        captureRebuildCanHelp(QStringLiteral("aggregate"), {QStringLiteral("usb"), QStringLiteral("?")}));
    EXPECT_FALSE(captureRebuildCanHelp(QStringLiteral("aggregate"),
                                       {QStringLiteral("usb"), QStringLiteral("builtin")}));
}

} // namespace zv
