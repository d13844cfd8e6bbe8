#include "audio/CaptureSignal.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zv {

std::int16_t captureSampleToInt16(float x) {
    // A NaN from a broken driver would otherwise turn into an arbitrary integer.
    if (std::isnan(x))
        return 0;
    if (x >= 1.0f)
        return 32767;
    const float v = std::max(x, -1.0f) * 32767.0f;
    return std::int16_t(v + (v >= 0 ? 0.49999997f : -0.49999997f));
}

void convertToInt16(std::span<const float> in, std::int16_t* out) {
    for (std::size_t i = 0; i < in.size(); ++i)
        out[i] = captureSampleToInt16(in[i]);
}

SpeechHighpass::SpeechHighpass(double sampleRate, double corner) {
    const double w = 2.0 * std::numbers::pi * corner / sampleRate;
    const double cw = std::cos(w);
    const double sw = std::sin(w);
    constexpr std::array<double, 2> divisors{1.0823922, 2.61312592};
    for (std::size_t k = 0; k < 2; ++k) {
        const double alpha = sw / divisors[k];
        const double a0 = 1.0 + alpha;
        c_[k] = {(1.0 + cw) / 2.0 / a0, -(1.0 + cw) / a0, (1.0 + cw) / 2.0 / a0, -2.0 * cw / a0,
                 (1.0 - alpha) / a0};
    }
}

void SpeechHighpass::process(std::span<std::int16_t> samples) {
    for (std::int16_t& s : samples) {
        double x = s;
        for (std::size_t k = 0; k < 2; ++k) {
            const Section& c = c_[k];
            const double y = c.b0 * x + z1_[k];
            z1_[k] = c.b1 * x - c.a1 * y + z2_[k];
            z2_[k] = c.b2 * x - c.a2 * y;
            x = y;
        }
        const double rounded = std::trunc(x + (x >= 0 ? 0.49999999999999994 : -0.49999999999999994));
        s = std::int16_t(std::clamp(rounded, -32768.0, 32767.0));
    }
}

void applyMuteWindow(std::span<std::int16_t> samples, std::uint64_t startNs, double rate,
                     std::uint64_t muteUntilNs) {
    if (muteUntilNs == 0 || samples.empty())
        return;
    const std::uint64_t duration = std::uint64_t(double(samples.size()) * 1e9 / rate);
    const std::uint64_t fadeEnd = muteUntilNs + kStartToneFadeNs;
    if (muteUntilNs >= startNs + duration) {
        std::fill(samples.begin(), samples.end(), std::int16_t(0));
        return;
    }
    if (startNs >= fadeEnd)
        return;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const std::uint64_t t = startNs + std::uint64_t(double(i) * 1e9 / rate);
        if (t < muteUntilNs) {
            samples[i] = 0;
            continue;
        }
        if (t >= fadeEnd)
            break;
        samples[i] = std::int16_t(std::int64_t(samples[i]) * std::int64_t(t - muteUntilNs) /
                                  std::int64_t(kStartToneFadeNs));
    }
}

double pieceLevelDb(std::span<const std::int16_t> samples) {
    if (samples.empty())
        return -120.0;
    double sum = 0;
    for (const std::int16_t s : samples) {
        const double v = double(s) / 32768.0;
        sum += v * v;
    }
    const double m = sum / double(samples.size());
    if (!std::isfinite(m) || m < 0)
        return -120.0;
    return 20.0 * std::log10(std::max(1e-6, std::sqrt(m)));
}

bool isQuietPiece(std::span<const std::int16_t> samples) {
    return std::all_of(samples.begin(), samples.end(), [](std::int16_t s) { return s >= -3 && s <= 3; });
}

float nextMeterLevel(float smoothed, std::size_t frames, double levelDb) {
    const float target = float(std::clamp((levelDb - -50.0) / 35.0, 0.0, 1.0));
    const double tau = target > smoothed ? 0.04 : 0.2;
    return smoothed +
           (target - smoothed) * float(1.0 - std::exp(-(double(frames) / kCaptureTargetRate) / tau));
}

RawPeakReading measureRawPeak(const float* const* channels, int channelCount, int frames, bool interleaved) {
    RawPeakReading r;
    const auto visit = [&](auto&& fn) {
        if (interleaved) {
            const float* d = channels[0];
            for (std::ptrdiff_t i = 0, n = std::ptrdiff_t(frames) * channelCount; i < n; ++i)
                fn(d[i]);
        } else {
            for (int c = 0; c < channelCount; ++c)
                for (int i = 0; i < frames; ++i)
                    fn(channels[c][i]);
        }
    };
    visit([&](float x) { r.peak = std::max(r.peak, std::fabs(x)); });
    if (r.peak > 1.0f)
        visit([&](float x) { r.overs += std::fabs(x) > 1.0f ? 1 : 0; });
    return r;
}

NullReading classifyBuffer(const float* const* channels, int channelCount, int frames, bool interleaved) {
    std::int64_t nonNull = 0;
    const std::int64_t total = std::int64_t(frames) * channelCount;
    if (interleaved) {
        const float* d = channels[0];
        for (std::int64_t i = 0; i < total; ++i)
            nonNull += std::fabs(d[i]) >= kNullFrameFloor ? 1 : 0;
    } else {
        for (int c = 0; c < channelCount; ++c)
            for (int i = 0; i < frames; ++i)
                nonNull += std::fabs(channels[c][i]) >= kNullFrameFloor ? 1 : 0;
    }
    return {nonNull == 0, total > 0 ? double(nonNull) / double(total) : 0};
}

void updateSpeechDetector(SpeechDetectorState& state, double levelDb, double seconds, bool countsForFloor,
                          std::uint64_t nowNs) {
    state.deliveredSeconds += seconds;
    state.quietRunSeconds += seconds;
    if (!countsForFloor)
        return;
    double floor = levelDb;
    if (state.floorDb && levelDb >= *state.floorDb)
        floor = *state.floorDb + (levelDb - *state.floorDb) * (1.0 - std::exp(-seconds / 3.0));
    state.floorDb = floor;
    if (levelDb >= std::max(floor + 12.0, -70.0)) {
        state.lastLoudUptimeNs = nowNs;
        state.quietRunSeconds = 0;
    }
}

} // namespace zv
