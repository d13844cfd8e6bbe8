#include "audio/Pcm16Frames.h"

#include <cstddef>
#include <cstdint>
#include <new>

namespace zv {

std::unique_ptr<float[]> pcm16ToFloatFrames(const QByteArray& bytes, int channels) {
    const std::int64_t frames = bytes.size() / 2;
    std::unique_ptr<float[]> buffer(new (std::nothrow) float[static_cast<std::size_t>(frames * channels)]);
    if (!buffer)
        return nullptr;
    const auto* raw = reinterpret_cast<const unsigned char*>(bytes.constData());
    for (std::int64_t i = 0; i < frames; ++i) {
        const auto sample = static_cast<std::int16_t>(raw[2 * i] | (raw[2 * i + 1] << 8));
        buffer[static_cast<std::size_t>(i * channels)] = float(sample) * (1.0f / 32768.0f);
        for (int c = 1; c < channels; ++c)
            buffer[static_cast<std::size_t>(i * channels + c)] = 0.0f;
    }
    return buffer;
}

} // namespace zv
