#pragma once
// The per-piece signal work of the capture path, kept free of engine state so each step can be
// checked against exact numbers: float-to-16-bit conversion, the speech high-pass filter, the
// start-tone mute window with its fade-in, levels, the smoothed meter and the raw peak.

#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace zv {

// 16 kHz mono signed 16-bit, the format every consumer of captured audio receives.
inline constexpr double kCaptureTargetRate = 16000.0;
// Samples below this magnitude count as digital silence.
inline constexpr float kNullFrameFloor = 1e-4f;
inline constexpr std::uint64_t kStartToneFadeNs = 15'000'000;

// x >= 1 -> 32767, else max(x, -1) * 32767 rounded half away from zero; NaN -> 0.
std::int16_t captureSampleToInt16(float x);
void convertToInt16(std::span<const float> in, std::int16_t* out);

// Fourth-order Butterworth high-pass as two biquads (transposed direct form II); state carries
// over from piece to piece.
class SpeechHighpass {
public:
    SpeechHighpass(double sampleRate = kCaptureTargetRate, double corner = 80.0);
    void process(std::span<std::int16_t> samples);

private:
    struct Section {
        double b0, b1, b2, a1, a2;
    };
    std::array<Section, 2> c_{};
    std::array<double, 2> z1_{};
    std::array<double, 2> z2_{};
};

// Zeroes samples before `muteUntilNs` and fades in linearly over the following 15 ms.
// `muteUntilNs` 0 means no mute; the arithmetic stays in unsigned 64 bits so the "until further
// notice" value (2^63 - 1) plus the fade cannot overflow.
void applyMuteWindow(std::span<std::int16_t> samples, std::uint64_t startNs, double rate,
                     std::uint64_t muteUntilNs);

// 20 log10(max(1e-6, rms)) over x / 32768; -120 when the mean square is not a finite value >= 0.
double pieceLevelDb(std::span<const std::int16_t> samples);
// Every sample within -3 ... 3.
bool isQuietPiece(std::span<const std::int16_t> samples);

// The smoothed 0...1 level behind the microphone bars: -50 dB maps to 0, -15 dB to 1; rises with a
// 40 ms and falls with a 200 ms time constant.
float nextMeterLevel(float smoothed, std::size_t frames, double levelDb);

// Largest magnitude over all channels, and the count of samples above 1.0 when that is exceeded.
struct RawPeakReading {
    float peak = 0;
    std::int64_t overs = 0;
};
RawPeakReading measureRawPeak(const float* const* channels, int channelCount, int frames, bool interleaved);

// Null samples are below kNullFrameFloor; `nonNull` counts samples at or above it.
struct NullReading {
    bool isNull = true;
    double nonNullShare = 0;
};
NullReading classifyBuffer(const float* const* channels, int channelCount, int frames, bool interleaved);

// Loudness tracker: a noise floor that falls at once and rises with a 3 s time constant, and the
// time of the last piece clearly above it.
struct SpeechDetectorState {
    std::optional<double> floorDb;
    std::uint64_t lastLoudUptimeNs = 0;
    double deliveredSeconds = 0;
    double quietRunSeconds = 0;
    bool operator==(const SpeechDetectorState&) const = default;
};
void updateSpeechDetector(SpeechDetectorState& state, double levelDb, double seconds, bool countsForFloor,
                          std::uint64_t nowNs);

} // namespace zv
