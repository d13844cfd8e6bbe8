#include "audio/CaptureLevelProbeEngine.h"

#include "audio/CaptureEngine.h"

namespace zv {

// The engine its reports reach while a capture of it runs; null before the first start and once it
// is gone. Levels and failures are read through cells of their own, so a failure's listener never
// runs under the lock the audio thread reads levels through.
struct CaptureLevelProbeEngine::Hooks {
    CaptureCell<LevelProbeEngine*> level;
    CaptureCell<LevelProbeEngine*> failure;
};

// Only the level leaves the engine: the emit gate stays closed and the raw frames go nowhere.
namespace detail_CaptureLevelProbeEngine {

class LevelOutlet final : public CaptureSink {
public:
    explicit LevelOutlet(std::shared_ptr<CaptureLevelProbeEngine::Hooks> hooks) : hooks_(std::move(hooks)) {}
    void capturedFrames(const QByteArray&) override {}
    void rawFrames(std::span<const std::int16_t>) override {}
    void inputLevel(float level) override {
        hooks_->level.with([level](LevelProbeEngine* probe) {
            if (probe)
                Q_EMIT probe->level(level);
        });
    }

private:
    std::shared_ptr<CaptureLevelProbeEngine::Hooks> hooks_;
};

} // namespace detail_CaptureLevelProbeEngine

CaptureLevelProbeEngine::CaptureLevelProbeEngine(std::shared_ptr<AudioCapture> audio,
                                                 CaptureDiagnostics& diagnostics)
    : hooks_(std::make_shared<Hooks>()), engine_(CaptureEngine::create(std::move(audio), diagnostics)) {
    engine_->setEmitGate(false);
    engine_->setSink(std::make_shared<detail_CaptureLevelProbeEngine::LevelOutlet>(hooks_));
    QObject::connect(
        engine_.get(), &CaptureEngine::captureFailed, engine_.get(),
        [hooks = hooks_](CaptureFailure, std::int64_t token) {
            hooks->failure.with([token](LevelProbeEngine* probe) {
                if (probe)
                    Q_EMIT probe->captureFailed(int(token));
            });
        },
        Qt::DirectConnection);
}

CaptureLevelProbeEngine::~CaptureLevelProbeEngine() {
    hooks_->level.set(nullptr);
    hooks_->failure.set(nullptr);
    engine_->shutdown();
}

void CaptureLevelProbeEngine::start(std::optional<QString> deviceUID, int token, Started done) {
    hooks_->level.set(this);
    hooks_->failure.set(this);
    engine_->start(std::move(deviceUID), token, [done = std::move(done)](CaptureResult result) {
        if (done)
            done(result.has_value());
    });
}

void CaptureLevelProbeEngine::stop(Stopped done) {
    engine_->stop(std::move(done));
}

CaptureLevelProbes::CaptureLevelProbes(std::shared_ptr<AudioCapture> audio, CaptureDiagnostics& diagnostics)
    : audio_(std::move(audio)), diagnostics_(diagnostics) {}

std::unique_ptr<MicLevelProbe> CaptureLevelProbes::makeProbe() {
    return std::make_unique<MicLevelProbe>(std::make_unique<CaptureLevelProbeEngine>(audio_, diagnostics_));
}

} // namespace zv
