#include "audio/MonoDownmix.h"

namespace zv {

void downmixToMono(const float* const* channels, int channelCount, int frameCount, bool interleaved,
                   float* destination) {
    if (frameCount <= 0)
        return;
    const float divisor = float(channelCount);
    if (interleaved) {
        const float* data = channels[0];
        for (int i = 0; i < frameCount; ++i) {
            float sum = 0.0f;
            const float* frame = data + std::ptrdiff_t(i) * channelCount;
            for (int c = 0; c < channelCount; ++c)
                sum += frame[c];
            destination[i] = sum / divisor;
        }
        return;
    }
    for (int i = 0; i < frameCount; ++i) {
        float sum = 0.0f;
        for (int c = 0; c < channelCount; ++c)
            sum += channels[c][i];
        destination[i] = sum / divisor;
    }
}

} // namespace zv
