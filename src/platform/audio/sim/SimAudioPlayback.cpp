#include "platform/audio/sim/SimAudioPlayback.h"

#include "foundation/Scheduler.h"

#include <algorithm>
#include <cmath>

namespace zv::sim {

class SimAudioPlaybackGraph final : public AudioPlaybackGraph {
public:
    SimAudioPlaybackGraph(std::shared_ptr<SimAudioPlayback> owner, double sampleRate, float gainDb)
        : owner_(std::move(owner)), sampleRate_(sampleRate), gainDb_(gainDb) {
        std::lock_guard lock(owner_->mutex_);
        owner_->live_.push_back(this);
        ++owner_->made_;
    }
    ~SimAudioPlaybackGraph() override {
        std::lock_guard lock(owner_->mutex_);
        std::erase(owner_->live_, this);
    }

    std::expected<void, QString> start() override {
        {
            std::lock_guard lock(owner_->mutex_);
            if (owner_->startFailure_)
                return std::unexpected(*owner_->startFailure_);
        }
        std::lock_guard lock(mutex_);
        if (!running_) {
            running_ = true;
            since_ = Scheduler::current().uptime();
        }
        return {};
    }
    bool isRunning() const override {
        std::lock_guard lock(mutex_);
        return running_;
    }
    void pause() override {
        std::lock_guard lock(mutex_);
        settleLocked();
        running_ = false;
    }
    void stop() override { pause(); }

    void scheduleSegment(std::int64_t startFrame, std::uint32_t frameCount) override {
        std::lock_guard lock(mutex_);
        segments_.emplace_back(startFrame, frameCount);
        queued_ += frameCount;
    }
    void play() override {
        std::lock_guard lock(mutex_);
        settleLocked();
        playing_ = true;
    }
    void stopPlayer() override {
        std::lock_guard lock(mutex_);
        playing_ = false;
        rendered_ = 0;
        queued_ = 0;
        segments_.clear();
    }
    std::optional<std::int64_t> playerSampleTime() const override {
        std::lock_guard lock(mutex_);
        if (!playing_)
            return std::nullopt;
        return std::min(queued_, rendered_ + renderingSinceLocked());
    }

    SimAudioPlayback::GraphInfo info() const {
        std::lock_guard lock(mutex_);
        return {gainDb_, running_, playing_, segments_};
    }
    void notifyChange() { Q_EMIT configurationChanged(); }

private:
    std::int64_t renderingSinceLocked() const {
        if (!running_ || !playing_)
            return 0;
        // Whole frames by integer arithmetic: 300 ms at 16 kHz is 4800 frames, not 4799.
        const auto ns = static_cast<__int128>((Scheduler::current().uptime() - since_).count());
        return std::int64_t(ns * std::llround(sampleRate_) / 1000000000);
    }
    void settleLocked() {
        rendered_ = std::min(queued_, rendered_ + renderingSinceLocked());
        since_ = Scheduler::current().uptime();
    }

    std::shared_ptr<SimAudioPlayback> owner_;
    double sampleRate_;
    float gainDb_;
    mutable std::mutex mutex_;
    bool running_ = false;
    bool playing_ = false;
    Duration since_{};
    std::int64_t rendered_ = 0;
    std::int64_t queued_ = 0;
    std::vector<std::pair<std::int64_t, std::uint32_t>> segments_;
};

std::unique_ptr<AudioPlaybackGraph> SimAudioPlayback::makeGraph(std::unique_ptr<AudioFileReader> source,
                                                                float gainDb) {
    const double rate = source ? source->processingFormat().sampleRate : 16000;
    return std::make_unique<SimAudioPlaybackGraph>(shared_from_this(), rate, gainDb);
}

void SimAudioPlayback::setStartFailure(std::optional<QString> error) {
    std::lock_guard lock(mutex_);
    startFailure_ = std::move(error);
}

void SimAudioPlayback::changeConfiguration() {
    // Under the lock, so no graph goes away meanwhile; a graph's callback only enqueues.
    std::lock_guard lock(mutex_);
    for (auto* graph : live_)
        graph->notifyChange();
}

int SimAudioPlayback::liveGraphs() const {
    std::lock_guard lock(mutex_);
    return int(live_.size());
}

int SimAudioPlayback::graphsMade() const {
    std::lock_guard lock(mutex_);
    return made_;
}

std::optional<SimAudioPlayback::GraphInfo> SimAudioPlayback::lastGraph() const {
    std::lock_guard lock(mutex_);
    if (live_.empty())
        return std::nullopt;
    return live_.back()->info();
}

} // namespace zv::sim
