#pragma once
// Telemetry into the test's buffer as it is at each call (reset: none). The idle sends it is
// asked for are counted in `idleFlushes` and the dictation flag is read from `dictation`, where
// the test gives them.

#include "diagnostics/TelemetryRoute.h"

#include <atomic>
#include <memory>

namespace zv::test {

class BufferTelemetryRoute final : public TelemetryRoute {
public:
    explicit BufferTelemetryRoute(const std::shared_ptr<TelemetryBuffer>& buffer,
                                  std::atomic<int>* idleFlushes = nullptr,
                                  const std::atomic<bool>* dictation = nullptr)
        : buffer_(buffer), idleFlushes_(idleFlushes), dictation_(dictation) {}
    std::shared_ptr<TelemetryBuffer> buffer() const override { return buffer_; }
    void scheduleIdleFlush() override {
        if (idleFlushes_)
            ++*idleFlushes_;
    }
    bool dictationActive() const override { return dictation_ && dictation_->load(); }

private:
    const std::shared_ptr<TelemetryBuffer>& buffer_;
    std::atomic<int>* idleFlushes_;
    const std::atomic<bool>* dictation_;
};

} // namespace zv::test
