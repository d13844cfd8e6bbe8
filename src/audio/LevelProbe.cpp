#include "audio/LevelProbe.h"

#include "foundation/MainQueue.h"

#include <QPointer>

namespace zv {

MicLevelProbe::MicLevelProbe(std::unique_ptr<LevelProbeEngine> engine) : engine_(std::move(engine)) {
    // The level listener holds the meter, never the probe: it runs on the capture thread.
    connect(
        engine_.get(), &LevelProbeEngine::level, engine_.get(),
        [meter = meter_](float level) { meter->set(level); }, Qt::DirectConnection);
    connect(
        engine_.get(), &LevelProbeEngine::captureFailed, engine_.get(),
        [self = QPointer(this)](int token) {
            MainQueue::instance().post([self, token] {
                if (self)
                    self->onFailure(token);
            });
        },
        Qt::DirectConnection);
}

MicLevelProbe::~MicLevelProbe() {
    disconnect(engine_.get(), &LevelProbeEngine::level, nullptr, nullptr);
    disconnect(engine_.get(), &LevelProbeEngine::captureFailed, nullptr, nullptr);
}

void MicLevelProbe::start(std::optional<QString> deviceUID) {
    if (!running_) {
        running_ = true;
        currentUID_ = std::move(deviceUID);
        meter_->unfreeze();
        startEngine(++generation_);
        return;
    }
    if (deviceUID == currentUID_)
        return;
    currentUID_ = std::move(deviceUID);
    meter_->freeze();
    const int generation = ++generation_;
    engine_->stop([self = QPointer(this), generation] {
        MainQueue::instance().post([self, generation] {
            if (!self || !self->running_ || self->generation_ != generation)
                return;
            self->meter_->unfreeze();
            self->startEngine(generation);
        });
    });
}

void MicLevelProbe::stop() {
    if (!running_)
        return;
    running_ = false;
    currentUID_.reset();
    ++generation_;
    engine_->stop(nullptr);
    meter_->freeze();
}

void MicLevelProbe::startEngine(int generation) {
    engine_->start(currentUID_, generation, [self = QPointer(this), generation](bool ok) {
        MainQueue::instance().post([self, generation, ok] {
            if (self)
                self->onStartResult(generation, ok);
        });
    });
}

void MicLevelProbe::onStartResult(int generation, bool ok) {
    if (ok || generation != generation_)
        return;
    running_ = false;
    currentUID_.reset();
    meter_->freeze();
}

void MicLevelProbe::onFailure(int token) {
    if (token != generation_)
        return;
    generation_ = token + 1;
    running_ = false;
    currentUID_.reset();
    meter_->freeze();
}

} // namespace zv
