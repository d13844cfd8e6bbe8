#include "stream/OpusUplinkEncoder.h"

#include <gtest/gtest.h>

#include <deque>

namespace zv {

namespace detail_OpusUplinkEncoderTest {

// Packets of scripted sizes (filled with their own size's low byte), one per frame; records
// every call. A size of -1 fails the call it falls into.
struct ScriptedCodec : OpusFrameEncoder {
    struct Log {
        std::vector<std::pair<std::size_t, bool>> calls; // samples, end of stream
    };
    std::shared_ptr<Log> log = std::make_shared<Log>();
    std::deque<int> sizes;

    std::expected<std::vector<QByteArray>, int> encode(std::span<const qint16> samples, bool eos) override {
        log->calls.emplace_back(samples.size(), eos);
        std::vector<QByteArray> packets;
        for (std::size_t i = 0; i < samples.size() / kFrameSamples; ++i) {
            const int size = sizes.empty() ? 10 : sizes.front();
            if (!sizes.empty())
                sizes.pop_front();
            if (size < 0)
                return std::unexpected(-1);
            packets.emplace_back(size, char(size & 0xFF));
        }
        return packets;
    }
};

struct Fixture {
    std::shared_ptr<ScriptedCodec::Log> log;
    std::unique_ptr<OpusUplinkEncoder> encoder;
};

Fixture make(std::deque<int> sizes = {}) {
    auto codec = std::make_unique<ScriptedCodec>();
    codec->sizes = std::move(sizes);
    Fixture f{codec->log, nullptr};
    auto box = std::make_shared<std::unique_ptr<OpusFrameEncoder>>(std::move(codec));
    f.encoder = OpusUplinkEncoder::create([box] { return std::move(*box); });
    return f;
}

QByteArray pcm(qsizetype bytes) {
    return QByteArray(bytes, '\x01');
}

} // namespace detail_OpusUplinkEncoderTest

TEST(OpusUplinkEncoder, EncodesWholeBlocksAndKeepsTheRest) {
    using namespace detail_OpusUplinkEncoderTest;
    auto f = make();
    ASSERT_TRUE(f.encoder);
    EXPECT_EQ(f.encoder->encode(pcm(639))->size(), 0u);
    EXPECT_EQ(f.encoder->pendingBytes(), 639);
    EXPECT_TRUE(f.log->calls.empty());
    ASSERT_TRUE(f.encoder->encode(pcm(1)));
    EXPECT_EQ(f.log->calls.back(), std::make_pair(std::size_t(320), false));

    auto g = make();
    ASSERT_TRUE(g.encoder->encode(pcm(1000)));
    EXPECT_EQ(g.encoder->pendingBytes(), 360);
    ASSERT_TRUE(g.encoder->flush());
    EXPECT_EQ(g.log->calls.back(), std::make_pair(std::size_t(320), true)); // 360 + 280 zero bytes
    EXPECT_EQ(g.encoder->pendingBytes(), 0);
}

TEST(OpusUplinkEncoder, BundlesThreeLengthPrefixedPackets) {
    using namespace detail_OpusUplinkEncoderTest;
    auto f = make({80, 75, 81, 300});
    auto bundles = f.encoder->encode(pcm(4 * 640));
    ASSERT_TRUE(bundles);
    ASSERT_EQ(bundles->size(), 1u); // the fourth packet waits
    const QByteArray& b = bundles->front();
    ASSERT_EQ(b.size(), 242);
    EXPECT_EQ(b.left(2), QByteArray::fromHex("0050"));
    EXPECT_EQ(b.mid(2 + 80, 2), QByteArray::fromHex("004B"));
    EXPECT_EQ(b.mid(4 + 80 + 75, 2), QByteArray::fromHex("0051"));
    EXPECT_EQ(b.mid(6 + 80 + 75, 81), QByteArray(81, char(81)));

    auto last = f.encoder->flush(); // nothing pending: drains and hands out the partial bundle
    ASSERT_TRUE(last);
    ASSERT_EQ(last->size(), 1u);
    EXPECT_EQ(last->front().left(2), QByteArray::fromHex("012C"));
    EXPECT_EQ(last->front().size(), 302);
    EXPECT_EQ(f.log->calls.back(), std::make_pair(std::size_t(0), true));
}

TEST(OpusUplinkEncoder, SkipsPacketsThatCannotBeFramed) {
    using namespace detail_OpusUplinkEncoderTest;
    auto f = make();
    auto bundles =
        f.encoder->bundle({QByteArray(), QByteArray(70000, 'x'), QByteArray(5, 'a'), QByteArray(6, 'b')});
    EXPECT_TRUE(bundles.empty());
    bundles = f.encoder->bundle({QByteArray(7, 'c')});
    ASSERT_EQ(bundles.size(), 1u);
    EXPECT_EQ(bundles[0].size(), 6 + 5 + 6 + 7);
}

TEST(OpusUplinkEncoder, FailuresReturnNothingOfTheCall) {
    using namespace detail_OpusUplinkEncoderTest;
    auto f = make({10, 10, 10, -1});
    EXPECT_FALSE(f.encoder->encode(pcm(5 * 640)));
    EXPECT_FALSE(OpusUplinkEncoder::create([] { return std::unique_ptr<OpusFrameEncoder>(); }));
}

TEST(OpusUplinkEncoder, LibopusMakesPacketsOfTwentyMilliseconds) {
    auto encoder = OpusUplinkEncoder::create();
    ASSERT_TRUE(encoder);
    QByteArray tone(16000 * 2, '\0'); // one second of a 440 Hz tone
    auto* samples = reinterpret_cast<qint16*>(tone.data());
    for (int i = 0; i < 16000; ++i)
        samples[i] = qint16(8000 * std::sin(2 * M_PI * 440 * i / 16000.0));
    auto bundles = encoder->encode(tone);
    ASSERT_TRUE(bundles);
    auto rest = encoder->flush();
    ASSERT_TRUE(rest);
    // 50 packets: 16 full bundles and one of two.
    EXPECT_EQ(bundles->size(), 16u);
    ASSERT_EQ(rest->size(), 1u);
    qsizetype total = 0;
    for (const QByteArray& b : *bundles)
        total += b.size();
    EXPECT_LT(total, 6000); // about 4 kB a second at 32 kbit/s
}

} // namespace zv
