#pragma once
// Turns captured 16 kHz mono 16-bit PCM into uplink bundles: Opus packets of 20 ms, three per
// bundle, each preceded by its length as two big-endian bytes. One encoder per dictation, used
// from one thread at a time.

#include <QByteArray>
#include <QByteArrayView>

#include <expected>
#include <functional>
#include <memory>
#include <span>
#include <vector>

namespace zv {

// One 20 ms packet at a time. The seam behind which the codec sits, so that tests can make it fail.
class OpusFrameEncoder {
public:
    static constexpr int kSampleRate = 16000;
    static constexpr int kFrameSamples = 320;

    virtual ~OpusFrameEncoder() = default;
    // Encodes a run of whole frames (a multiple of kFrameSamples) into one packet per frame;
    // `endOfStream` marks the last call. Failure returns nothing of the run.
    virtual std::expected<std::vector<QByteArray>, int> encode(std::span<const qint16> samples,
                                                               bool endOfStream) = 0;
};

// libopus: VOIP application, 16 kHz mono, 32 kbit/s variable bit rate. Null when it cannot be had.
std::unique_ptr<OpusFrameEncoder> makeLibopusFrameEncoder();
using OpusFrameEncoderFactory = std::function<std::unique_ptr<OpusFrameEncoder>()>;

// Where the uplinks of a dictation owner get their codec: one per dictation, null when it cannot
// be had.
class OpusCodecSource {
public:
    virtual ~OpusCodecSource() = default;
    virtual std::unique_ptr<OpusFrameEncoder> makeCodec() const = 0;
};

// libopus.
class LibopusCodecSource final : public OpusCodecSource {
public:
    std::unique_ptr<OpusFrameEncoder> makeCodec() const override { return makeLibopusFrameEncoder(); }
};

enum class OpusUplinkError { EncoderFailed };

class OpusUplinkEncoder {
public:
    static constexpr qsizetype kBlockBytes = OpusFrameEncoder::kFrameSamples * 2; // 20 ms
    static constexpr int kPacketsPerBundle = 3;

    // Null when the codec cannot be created.
    static std::unique_ptr<OpusUplinkEncoder>
    create(const OpusFrameEncoderFactory& factory = makeLibopusFrameEncoder);

    using Bundles = std::vector<QByteArray>;
    // Whole 20 ms blocks are encoded; the rest waits for the next call.
    std::expected<Bundles, OpusUplinkError> encode(QByteArrayView pcm);
    // Pads what is pending with silence to a whole block, encodes it and gives out the last,
    // possibly partial bundle. Called once, at the end of the audio.
    std::expected<Bundles, OpusUplinkError> flush();

    // Appends packets to the bundle being filled; returns the bundles finished by them.
    Bundles bundle(const std::vector<QByteArray>& packets);

    qsizetype pendingBytes() const { return pendingPCM_.size(); }

private:
    explicit OpusUplinkEncoder(std::unique_ptr<OpusFrameEncoder> codec) : codec_(std::move(codec)) {}
    std::expected<std::vector<QByteArray>, OpusUplinkError> convert(QByteArrayView block, bool endOfStream);

    std::unique_ptr<OpusFrameEncoder> codec_;
    QByteArray pendingPCM_;
    QByteArray bundle_;
    int bundledPackets_ = 0;
    std::vector<qint16> samples_; // reused conversion buffer
};

} // namespace zv
