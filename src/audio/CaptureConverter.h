#pragma once
// Sample-rate conversion of mono float input to 16 kHz, one converter per bind.

#include <cstddef>
#include <memory>

namespace zv {

class CaptureConverter {
public:
    // Nothing when no converter can be made for this rate.
    static std::unique_ptr<CaptureConverter> make(double inputRate);
    ~CaptureConverter();
    CaptureConverter(const CaptureConverter&) = delete;
    CaptureConverter& operator=(const CaptureConverter&) = delete;

    // One conversion step: consumes up to `frames` input samples (reports how many in `used`),
    // writes up to `capacity` output samples (reports how many in `produced`). False on error.
    bool step(const float* in, std::size_t frames, float* out, std::size_t capacity, std::size_t& used,
              std::size_t& produced);

private:
    explicit CaptureConverter(void* state);
    void* state_;
};

} // namespace zv
