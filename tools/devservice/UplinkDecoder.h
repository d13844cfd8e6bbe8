#pragma once
// The service's side of the speech uplink: checks and decodes audio bundles (three
// length-prefixed 20 ms Opus packets) with a libopus decoder of its own, so that a fault in the
// client's framing or encoding cannot be mirrored here.

#include <QByteArray>
#include <QString>

#include <vector>

struct OpusDecoder;

namespace zv::dev {

class UplinkDecoder {
public:
    UplinkDecoder();
    ~UplinkDecoder();
    UplinkDecoder(const UplinkDecoder&) = delete;
    UplinkDecoder& operator=(const UplinkDecoder&) = delete;

    struct Bundle {
        std::vector<int> packetSamples; // decoded samples per packet
        QByteArray pcm;                 // 16 kHz mono 16-bit little-endian
        QString fault;                  // empty when the bundle is sound
    };
    Bundle decode(const QByteArray& bundle);

private:
    OpusDecoder* decoder_ = nullptr;
};

} // namespace zv::dev
