#include "audio/CaptureConverter.h"

#include "audio/CaptureSignal.h"

#include <soxr.h>

namespace zv {

std::unique_ptr<CaptureConverter> CaptureConverter::make(double inputRate) {
    if (!(inputRate > 0))
        return nullptr;
    soxr_error_t error = nullptr;
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    // Medium quality keeps speech intact at a fraction of the cost of the highest setting.
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_MQ, 0);
    const soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
    soxr_t s = soxr_create(inputRate, kCaptureTargetRate, 1, &error, &io, &quality, &runtime);
    if (error || !s)
        return nullptr;
    return std::unique_ptr<CaptureConverter>(new CaptureConverter(s));
}

CaptureConverter::CaptureConverter(void* state) : state_(state) {}

CaptureConverter::~CaptureConverter() {
    soxr_delete(static_cast<soxr_t>(state_));
}

bool CaptureConverter::step(const float* in, std::size_t frames, float* out, std::size_t capacity,
                            std::size_t& used, std::size_t& produced) {
    static const float kNothing = 0;
    used = 0;
    produced = 0;
    const soxr_error_t error = soxr_process(static_cast<soxr_t>(state_), in ? in : &kNothing, frames, &used,
                                            out, capacity, &produced);
    return error == nullptr;
}

} // namespace zv
