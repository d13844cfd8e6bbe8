#include "devservice/UplinkDecoder.h"

#include <opus/opus.h>

namespace zv::dev {

UplinkDecoder::UplinkDecoder() {
    int error = OPUS_OK;
    decoder_ = opus_decoder_create(16000, 1, &error);
    if (error != OPUS_OK)
        decoder_ = nullptr;
}

UplinkDecoder::~UplinkDecoder() {
    if (decoder_)
        opus_decoder_destroy(decoder_);
}

UplinkDecoder::Bundle UplinkDecoder::decode(const QByteArray& bundle) {
    Bundle result;
    if (!decoder_) {
        result.fault = QStringLiteral("no decoder");
        return result;
    }
    qsizetype at = 0;
    while (at < bundle.size()) {
        if (bundle.size() - at < 2) {
            result.fault = QStringLiteral("truncated length");
            return result;
        }
        const int length = (quint8(bundle[at]) << 8) | quint8(bundle[at + 1]);
        at += 2;
        if (length == 0 || bundle.size() - at < length) {
            result.fault = QStringLiteral("bad packet length %1").arg(length);
            return result;
        }
        opus_int16 pcm[5760];
        const int samples = opus_decode(
            decoder_, reinterpret_cast<const unsigned char*>(bundle.constData() + at), length, pcm, 5760, 0);
        if (samples < 0) {
            result.fault = QStringLiteral("packet does not decode: %1").arg(samples);
            return result;
        }
        result.packetSamples.push_back(samples);
        result.pcm.append(reinterpret_cast<const char*>(pcm), samples * 2);
        at += length;
    }
    if (result.packetSamples.empty() || result.packetSamples.size() > 3)
        result.fault = QStringLiteral("%1 packets in a bundle").arg(result.packetSamples.size());
    return result;
}

} // namespace zv::dev
