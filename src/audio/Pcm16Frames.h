#pragma once
// Recorded blocks arrive as 16-bit little-endian mono samples; audio files take float frames.

#include <QByteArray>

#include <memory>

namespace zv {

// `bytes` as float frames of `channels` channels: the first channel carries the signal, the others
// are silent. Nothing when the memory for them cannot be had.
std::unique_ptr<float[]> pcm16ToFloatFrames(const QByteArray& bytes, int channels);

} // namespace zv
