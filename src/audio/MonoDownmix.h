#pragma once
// Folds a multi-channel float block into one channel: the plain average of all channels per frame.

namespace zv {

// `channels` holds one pointer per channel (planar) or one pointer to frame-ordered samples
// (interleaved). Writes destination[0 .. frameCount-1] and nothing else. Sums in channel order in
// 32-bit float and divides by the channel count: no weighting, clipping or special-value handling.
void downmixToMono(const float* const* channels, int channelCount, int frameCount, bool interleaved,
                   float* destination);

} // namespace zv
