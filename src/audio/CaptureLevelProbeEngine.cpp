#include "audio/CaptureLevelProbeEngine.h"

#include "audio/CaptureEngine.h"

namespace zv {

struct CaptureLevelProbeEngine::Hooks {
    CaptureCell<std::function<void(float)>> level;
    CaptureCell<std::function<void(int)>> failure;
};

CaptureLevelProbeEngine::CaptureLevelProbeEngine(std::shared_ptr<AudioCapture> audio,
                                                 CaptureDiagnostics& diagnostics)
    : hooks_(std::make_shared<Hooks>()), engine_(CaptureEngine::create(std::move(audio), diagnostics)) {
    engine_->setEmitGate(false);
    engine_->onLevel = [hooks = hooks_](float level) {
        hooks->level.with([level](const std::function<void(float)>& fn) {
            if (fn)
                fn(level);
        });
    };
    QObject::connect(
        engine_.get(), &CaptureEngine::captureFailed, engine_.get(),
        [hooks = hooks_](CaptureFailure, std::int64_t token) {
            // Taken out of the cell first: the probe's hook posts to the main thread and must not
            // run under the lock the audio thread reads levels through.
            if (auto fn = hooks->failure.get())
                fn(int(token));
        },
        Qt::DirectConnection);
}

CaptureLevelProbeEngine::~CaptureLevelProbeEngine() {
    hooks_->level.set(nullptr);
    hooks_->failure.set(nullptr);
    engine_->shutdown();
}

void CaptureLevelProbeEngine::start(std::optional<QString> deviceUID, int token,
                                    std::function<void(bool ok)> done) {
    hooks_->level.set(onLevel);
    hooks_->failure.set(onCaptureFailure);
    engine_->start(std::move(deviceUID), token, [done = std::move(done)](CaptureResult result) {
        if (done)
            done(result.has_value());
    });
}

void CaptureLevelProbeEngine::stop(std::function<void()> done) {
    engine_->stop(std::move(done));
}

CaptureLevelProbes::CaptureLevelProbes(std::shared_ptr<AudioCapture> audio, CaptureDiagnostics& diagnostics)
    : audio_(std::move(audio)), diagnostics_(diagnostics) {}

std::unique_ptr<MicLevelProbe> CaptureLevelProbes::makeProbe() {
    return std::make_unique<MicLevelProbe>(std::make_unique<CaptureLevelProbeEngine>(audio_, diagnostics_));
}

} // namespace zv
