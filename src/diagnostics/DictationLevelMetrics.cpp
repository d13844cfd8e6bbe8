#include "diagnostics/DictationLevelMetrics.h"

#include <cmath>

namespace zv {

namespace detail_DictationLevelMetrics {

constexpr double kGapPeak = 0.0001;
constexpr double kEnergyFloor = 1e-10;
constexpr double kPeakFloor = 0.00001;
constexpr int kRegionFirstBin = 25;

double levelDb(double meanSquare) {
    return 10.0 * std::log10(std::max(meanSquare, kEnergyFloor));
}

// "%.1f" with a decimal point whatever the locale; "?" for a value that is not finite.
QString oneDecimal(double value) {
    if (!std::isfinite(value))
        return QStringLiteral("?");
    return QString::number(value, 'f', 1);
}

int clampBin(double value) {
    const double truncated = std::trunc(value);
    if (!(truncated >= 0))
        return 0;
    return truncated > 99 ? 99 : int(truncated);
}

} // namespace detail_DictationLevelMetrics

void DictationLevelBlockSplitter::feed(std::span<const std::int16_t> samples, const BlockSink& sink) {
    for (const std::int16_t s : samples) {
        const std::int32_t m = s < 0 ? -std::int32_t(s) : std::int32_t(s);
        if (m > peak_)
            peak_ = m;
        if (m >= kClipMagnitude)
            ++clipSamples_;
        const double normalised = double(s) / 32768.0;
        sumSquares_ += normalised * normalised;
        if (++samples_ == kBlockSamples) {
            if (sink)
                sink(clipSamples_, sumSquares_ / kBlockSamples, double(peak_) / 32768.0);
            sumSquares_ = 0;
            samples_ = 0;
            peak_ = 0;
            clipSamples_ = 0;
        }
    }
}

void DictationLevelMetrics::addBlock(int clipSamples, double meanSquare, double blockPeak) {
    using namespace detail_DictationLevelMetrics;
    if (blockPeak > peakAmplitude)
        peakAmplitude = blockPeak;
    if (blockPeak < kGapPeak) {
        ++gapBlocks;
        return;
    }
    if (clipSamples >= 3)
        ++clippedBlocks;
    ++measuredBlocks;
    const int bin = clampBin(levelDb(meanSquare) + 100.0);
    binCounts[bin] += 1;
    binEnergy[bin] += meanSquare;
}

DiagFields DictationLevelMetrics::reportFields(const QString& transport, std::int64_t inputRate,
                                               std::int64_t inputChannels, std::int64_t rebinds) const {
    using namespace detail_DictationLevelMetrics;
    DiagFields f;
    f[QStringLiteral("mv")] = QStringLiteral("3");
    f[QStringLiteral("blocks")] = QString::number(measuredBlocks);
    f[QStringLiteral("gaps")] = QString::number(gapBlocks);
    f[QStringLiteral("peak_db")] = oneDecimal(20.0 * std::log10(std::max(peakAmplitude, kPeakFloor)));
    f[QStringLiteral("transport")] = transport;
    f[QStringLiteral("rate")] = QString::number(inputRate);
    f[QStringLiteral("ch")] = QString::number(inputChannels);
    f[QStringLiteral("rebinds")] = QString::number(rebinds);
    if (measuredBlocks == 0)
        return f;

    f[QStringLiteral("clip_pct")] = oneDecimal(100.0 * double(clippedBlocks) / double(measuredBlocks));
    std::int64_t running = 0;
    for (int i = 0; i < kBins; ++i) {
        running += binCounts[i];
        if (double(running) >= 0.1 * double(measuredBlocks)) {
            f[QStringLiteral("p10_db")] = oneDecimal(double(i - 100));
            break;
        }
    }

    std::int64_t n = 0;
    double energy = 0;
    for (int i = kRegionFirstBin; i < kBins; ++i) {
        n += binCounts[i];
        energy += binEnergy[i];
    }
    if (n == 0)
        return f;
    int cut = int(std::trunc(levelDb(energy / double(n)) - 10.0 + 100.0));
    if (cut < 26)
        cut = kRegionFirstBin;
    if (cut > 98)
        cut = 99;
    std::int64_t noiseN = 0, speechN = 0;
    double noiseE = 0, speechE = 0;
    for (int i = kRegionFirstBin; i < kBins; ++i) {
        if (i < cut) {
            noiseN += binCounts[i];
            noiseE += binEnergy[i];
        } else {
            speechN += binCounts[i];
            speechE += binEnergy[i];
        }
    }
    f[QStringLiteral("speech_pct")] = oneDecimal(100.0 * double(speechN) / double(measuredBlocks));
    double speechDb = 0;
    if (speechN >= 1) {
        speechDb = levelDb(speechE / double(speechN));
        f[QStringLiteral("speech_db")] = oneDecimal(speechDb);
    }
    if (noiseN >= 1) {
        const double noiseDb = levelDb(noiseE / double(noiseN));
        f[QStringLiteral("noise_db")] = oneDecimal(noiseDb);
        if (speechN >= 1)
            f[QStringLiteral("snr_db")] = oneDecimal(speechDb - noiseDb);
    }
    return f;
}

} // namespace zv
