#pragma once
// Per-dictation statistics of the microphone signal, kept without keeping any audio: the capture
// cuts 16-bit mono audio into 20 ms blocks and adds each finished block to the metrics, which
// report speech and noise levels, clipping and drop-outs as key-value texts.

#include "diagnostics/ZVDiag.h"

#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <span>

namespace zv {

class DictationLevelBlockSplitter {
public:
    static constexpr int kBlockSamples = 320;
    static constexpr int kClipMagnitude = 32400;

    // Receives each finished block: clipping samples, mean square, peak (0...1).
    using BlockSink = std::function<void(int clipSamples, double meanSquare, double blockPeak)>;
    // A partial block carries over to the next buffer.
    void feed(std::span<const std::int16_t> samples, const BlockSink& sink);

private:
    double sumSquares_ = 0;
    int samples_ = 0;
    std::int32_t peak_ = 0;
    int clipSamples_ = 0;
};

struct DictationLevelMetrics {
    static constexpr int kBins = 100;
    std::array<std::int64_t, kBins> binCounts{};
    std::array<double, kBins> binEnergy{};
    std::int64_t measuredBlocks = 0;
    std::int64_t gapBlocks = 0;
    std::int64_t clippedBlocks = 0;
    double peakAmplitude = 0;

    void addBlock(int clipSamples, double meanSquare, double blockPeak);
    // Does not change the metrics.
    DiagFields reportFields(const QString& transport, std::int64_t inputRate, std::int64_t inputChannels,
                            std::int64_t rebinds) const;
};

} // namespace zv
