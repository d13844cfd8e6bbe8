#include "stream/OpusUplinkEncoder.h"

#include <opus/opus.h>

#include <cstring>

namespace zv {

namespace detail_OpusUplinkEncoder {

class LibopusFrameEncoder final : public OpusFrameEncoder {
public:
    explicit LibopusFrameEncoder(OpusEncoder* encoder) : encoder_(encoder) {}
    ~LibopusFrameEncoder() override { opus_encoder_destroy(encoder_); }

    std::expected<std::vector<QByteArray>, int> encode(std::span<const qint16> samples, bool) override {
        std::vector<QByteArray> packets;
        packets.reserve(samples.size() / kFrameSamples);
        for (std::size_t at = 0; at + kFrameSamples <= samples.size(); at += kFrameSamples) {
            const opus_int32 n = opus_encode(encoder_, samples.data() + at, kFrameSamples, packet_,
                                             opus_int32(sizeof packet_));
            if (n < 0)
                return std::unexpected(int(n));
            packets.emplace_back(reinterpret_cast<const char*>(packet_), qsizetype(n));
        }
        return packets;
    }

private:
    OpusEncoder* encoder_;
    unsigned char packet_[4000];
};

} // namespace detail_OpusUplinkEncoder

std::unique_ptr<OpusFrameEncoder> makeLibopusFrameEncoder() {
    int error = OPUS_OK;
    OpusEncoder* encoder =
        opus_encoder_create(OpusFrameEncoder::kSampleRate, 1, OPUS_APPLICATION_VOIP, &error);
    if (!encoder || error != OPUS_OK)
        return nullptr;
    if (opus_encoder_ctl(encoder, OPUS_SET_BITRATE(32000)) != OPUS_OK ||
        opus_encoder_ctl(encoder, OPUS_SET_VBR(1)) != OPUS_OK) {
        opus_encoder_destroy(encoder);
        return nullptr;
    }
    return std::make_unique<detail_OpusUplinkEncoder::LibopusFrameEncoder>(encoder);
}

std::unique_ptr<OpusUplinkEncoder> OpusUplinkEncoder::create(const OpusFrameEncoderFactory& factory) {
    auto codec = factory ? factory() : nullptr;
    if (!codec)
        return nullptr;
    return std::unique_ptr<OpusUplinkEncoder>(new OpusUplinkEncoder(std::move(codec)));
}

std::expected<OpusUplinkEncoder::Bundles, OpusUplinkError> OpusUplinkEncoder::encode(QByteArrayView pcm) {
    pendingPCM_.append(pcm.data(), pcm.size());
    if (pendingPCM_.size() < kBlockBytes)
        return Bundles{};
    const qsizetype n = pendingPCM_.size() / kBlockBytes * kBlockBytes;
    auto packets = convert(QByteArrayView(pendingPCM_).first(n), false);
    pendingPCM_.remove(0, n);
    if (!packets)
        return std::unexpected(packets.error());
    return bundle(*packets);
}

std::expected<OpusUplinkEncoder::Bundles, OpusUplinkError> OpusUplinkEncoder::flush() {
    QByteArray block = std::exchange(pendingPCM_, {});
    if (const qsizetype rest = block.size() % kBlockBytes; rest != 0)
        block.append(kBlockBytes - rest, '\0');
    auto packets = convert(block, true);
    if (!packets)
        return std::unexpected(packets.error());
    Bundles bundles = bundle(*packets);
    if (bundledPackets_ > 0) {
        bundles.push_back(std::exchange(bundle_, {}));
        bundledPackets_ = 0;
    }
    return bundles;
}

std::expected<std::vector<QByteArray>, OpusUplinkError> OpusUplinkEncoder::convert(QByteArrayView block,
                                                                                   bool endOfStream) {
    samples_.resize(std::size_t(block.size() / 2));
    if (!samples_.empty())
        std::memcpy(samples_.data(), block.data(), samples_.size() * 2); // little-endian host
    auto packets = codec_->encode(samples_, endOfStream);
    if (!packets)
        return std::unexpected(OpusUplinkError::EncoderFailed);
    return std::move(*packets);
}

OpusUplinkEncoder::Bundles OpusUplinkEncoder::bundle(const std::vector<QByteArray>& packets) {
    Bundles finished;
    for (const QByteArray& packet : packets) {
        if (packet.isEmpty() || packet.size() > 0xFFFF)
            continue;
        bundle_.append(char(packet.size() >> 8));
        bundle_.append(char(packet.size() & 0xFF));
        bundle_.append(packet);
        if (++bundledPackets_ == kPacketsPerBundle) {
            finished.push_back(std::exchange(bundle_, {}));
            bundledPackets_ = 0;
        }
    }
    return finished;
}

} // namespace zv
