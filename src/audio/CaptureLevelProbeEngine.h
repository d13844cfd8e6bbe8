#pragma once
// The level probe's engine: a capture engine of its own on the platform's audio capture. It only
// meters: the emit gate stays closed, so no frame is delivered.
//
// The capture engine's callbacks are fixed for its whole life and read the probe's hooks from a
// locked cell, so the probe may replace or clear its hooks while a stopping capture still runs
// on the audio thread.

#include "audio/LevelProbe.h"
#include "platform/audio/AudioCapture.h"

#include <memory>

namespace zv {

class CaptureDiagnostics;
class CaptureEngine;

class CaptureLevelProbeEngine final : public LevelProbeEngine {
public:
    CaptureLevelProbeEngine(std::shared_ptr<AudioCapture> audio, CaptureDiagnostics& diagnostics);
    // Shuts the engine down; a failure or level report after this reaches nobody.
    ~CaptureLevelProbeEngine() override;

    void start(std::optional<QString> deviceUID, int token, Started done) override;
    void stop(Stopped done) override;

    CaptureEngine& engine() const { return *engine_; }

    struct Hooks;

private:
    std::shared_ptr<Hooks> hooks_;
    std::shared_ptr<CaptureEngine> engine_;
};

// Probes on the platform's audio capture, each with an engine of its own.
class CaptureLevelProbes final : public LevelProbeMaker {
public:
    CaptureLevelProbes(std::shared_ptr<AudioCapture> audio, CaptureDiagnostics& diagnostics);
    std::unique_ptr<MicLevelProbe> makeProbe() override;

private:
    std::shared_ptr<AudioCapture> audio_;
    CaptureDiagnostics& diagnostics_;
};

} // namespace zv
