#include "diagnostics/DictationLevelMetrics.h"
#include "diagnostics/MicrophoneIdentity.h"

#include <gtest/gtest.h>

#include <vector>

namespace zv {

namespace detail_AudioIdentityTest {

// Feeds `blocks` blocks of constant magnitude (alternating sign) through a splitter into metrics.
void feedBlocks(DictationLevelMetrics& metrics, DictationLevelBlockSplitter& splitter, std::int16_t magnitude,
                int blocks) {
    std::vector<std::int16_t> samples(std::size_t(blocks) * 320);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = std::int16_t(i % 2 ? -magnitude : magnitude);
    splitter.feed(samples, [&](int clip, double ms, double peak) { metrics.addBlock(clip, ms, peak); });
}

} // namespace detail_AudioIdentityTest

using detail_AudioIdentityTest::feedBlocks;

TEST(DictationLevels, SilenceReportsOnlyTheBasicKeys) {
    DictationLevelMetrics metrics;
    DictationLevelBlockSplitter splitter;
    feedBlocks(metrics, splitter, 0, 5);
    std::vector<std::int16_t> partial(319, 20000);
    splitter.feed(partial, [&](int c, double m, double p) { metrics.addBlock(c, m, p); }); // never finished
    const DiagFields f = metrics.reportFields(QStringLiteral("usb"), 48000, 1, 2);
    EXPECT_EQ(f, (DiagFields{{QStringLiteral("blocks"), QStringLiteral("0")},
                             {QStringLiteral("ch"), QStringLiteral("1")},
                             {QStringLiteral("gaps"), QStringLiteral("5")},
                             {QStringLiteral("mv"), QStringLiteral("3")},
                             {QStringLiteral("peak_db"), QStringLiteral("-100.0")},
                             {QStringLiteral("rate"), QStringLiteral("48000")},
                             {QStringLiteral("rebinds"), QStringLiteral("2")},
                             {QStringLiteral("transport"), QStringLiteral("usb")}}));
}

TEST(DictationLevels, BlockSplittingClippingAndGaps) {
    struct Block {
        int clip;
        double peak;
    };
    std::vector<Block> blocks;
    DictationLevelBlockSplitter splitter;
    auto feed = [&](std::vector<std::int16_t> samples) {
        samples.resize(320, 0);
        splitter.feed(samples, [&](int c, double, double p) { blocks.push_back({c, p}); });
    };
    feed(std::vector<std::int16_t>(320, -32768));
    feed({32400, -32400});
    feed({32400, -32400, 32767});
    EXPECT_EQ(blocks[0].clip, 320);
    EXPECT_EQ(blocks[0].peak, 1.0);
    EXPECT_EQ(blocks[1].clip, 2);
    EXPECT_EQ(blocks[2].clip, 3);

    DictationLevelMetrics metrics;
    metrics.addBlock(320, 1.0, 1.0);        // bin 100 -> 99, clipped
    metrics.addBlock(2, 0.9, 0.99);         // -0.5 dB: bin 99, not clipped
    metrics.addBlock(0, 1e-9, 3.0 / 32768); // a gap
    metrics.addBlock(0, 1e-9, 4.0 / 32768); // measured
    EXPECT_EQ(metrics.binCounts[99], 2);
    EXPECT_EQ(metrics.clippedBlocks, 1);
    EXPECT_EQ(metrics.gapBlocks, 1);
    EXPECT_EQ(metrics.measuredBlocks, 3);
}

TEST(DictationLevels, SpeechAndNoiseRegions) {
    DictationLevelMetrics quiet;
    for (int i = 0; i < 4; ++i)
        quiet.addBlock(0, 1e-9, 0.001); // -90 dB: below the region
    DiagFields f = quiet.reportFields(QStringLiteral("builtin"), 16000, 1, 0);
    EXPECT_EQ(f[QStringLiteral("clip_pct")], QStringLiteral("0.0"));
    EXPECT_EQ(f[QStringLiteral("p10_db")], QStringLiteral("-90.0"));
    EXPECT_FALSE(f.contains(QStringLiteral("speech_pct")));
    EXPECT_FALSE(f.contains(QStringLiteral("speech_db")));

    DictationLevelMetrics steady;
    for (int i = 0; i < 10; ++i)
        steady.addBlock(0, 1.5e-6, 0.01); // about -58.2 dB: bin 41
    f = steady.reportFields(QStringLiteral("usb"), 16000, 1, 0);
    EXPECT_EQ(f[QStringLiteral("p10_db")], QStringLiteral("-59.0"));
    EXPECT_EQ(f[QStringLiteral("speech_pct")], QStringLiteral("100.0"));
    EXPECT_EQ(f[QStringLiteral("speech_db")], QStringLiteral("-58.2"));
    EXPECT_FALSE(f.contains(QStringLiteral("noise_db")));
    EXPECT_FALSE(f.contains(QStringLiteral("snr_db")));

    DictationLevelMetrics mixed = steady;
    for (int i = 0; i < 10; ++i)
        mixed.addBlock(0, 1e-7, 0.001); // -70 dB: noise
    for (int i = 0; i < 10; ++i)
        mixed.addBlock(0, 1e-3, 0.1); // -30 dB: speech
    f = mixed.reportFields(QStringLiteral("usb"), 16000, 1, 0);
    EXPECT_EQ(f[QStringLiteral("speech_pct")], QStringLiteral("33.3"));
    EXPECT_EQ(f[QStringLiteral("speech_db")], QStringLiteral("-30.0"));
    EXPECT_TRUE(f.contains(QStringLiteral("noise_db")));
    EXPECT_TRUE(f.contains(QStringLiteral("snr_db")));
}

TEST(MicrophoneIdentity, KeysWithoutSerialsOrAddresses) {
    struct Case {
        const char* raw;
        int max;
        bool idPair;
        const char* key; // nullptr: no key
    };
    const Case cases[] = {
        {"Røde NT-USB (SN12345678)", 40, false, "rode_nt-usb"},
        {"Yeti X serial: AB12CD34", 40, false, "yeti_x"},
        {"Studio Serial Edition", 40, false, "studio_serial_edition"},
        {"Jabra Evolve2 65 (A1B2C3D4E5)", 40, false, "jabra_evolve2_65"},
        {"Mic 1234567 deadbeef deadbeef1 abcdefabcdef", 40, false, "mic_deadbeef"},
        {"USB Audio Device:0d8c:0014", 40, true, "usb_audio_device:0d8c:0014"},
        {"USB Audio Device:0d8c:0014", 12, true, "us:0d8c:0014"},
        {"USB Audio Device:0d8c:0014", 8, true, "0d8c:001"},
        {"USB Audio Device:0d8c:0014", 40, false, "usb_audio_device:0d8c:0014"},
        {"USB Audio Device:0d8c:0014", 17, false, "usb_audio_device"},
        {"USB Audio Device:0d8c:0014", 18, false, "usb_audio_device:0"},
        {"  Shure MV7  \n", 32, false, "shure_mv7"},
        {"Headset 00:1A:7D:DA:71:13", 40, false, nullptr},
        {"BuiltIn E621E1F8-C36C-495A-93FC-0C247A3E6E5F", 40, true, nullptr},
        {"CADefaultDeviceAggregate-1234-5", 40, false, nullptr},
        {"Микрофон", 40, false, nullptr},
        {"", 40, false, nullptr},
        {"Shure", 0, false, nullptr},
    };
    for (const Case& c : cases) {
        const auto key = hardwareIdentityKey(QString::fromUtf8(c.raw), c.max, c.idPair);
        if (c.key)
            EXPECT_EQ(key, QString::fromLatin1(c.key)) << c.raw;
        else
            EXPECT_EQ(key, std::nullopt) << c.raw;
    }
    EXPECT_EQ(hardwareIdentityKey(std::nullopt, 40, false), std::nullopt);
    EXPECT_FALSE(looksLikeHexSerial(QStringLiteral("deadbeef")));
    EXPECT_TRUE(looksLikeHexSerial(QStringLiteral("deadbeef1")));
    EXPECT_TRUE(looksLikeHexSerial(QStringLiteral("abcdefabcdef")));
}

} // namespace zv
