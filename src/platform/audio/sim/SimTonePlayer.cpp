#include "platform/audio/sim/SimTonePlayer.h"

#include "foundation/Scheduler.h"

namespace zv::sim {

namespace detail_SimTonePlayer {

class Player final : public TonePlayer {
public:
    Player(std::weak_ptr<SimTonePlayback> owner, QString path, Duration duration, float volume)
        : owner_(std::move(owner)), path_(std::move(path)), duration_(duration), volume_(volume) {}
    Duration duration() const override { return duration_; }
    float volume() const override { return volume_; }
    void setVolume(float volume) override { volume_ = volume; }
    void rewind() override { startedAt_.reset(); }
    void play() override {
        startedAt_ = Scheduler::current().uptime();
        note(SimTonePlayback::Event::Play);
    }
    void stop() override {
        startedAt_.reset();
        note(SimTonePlayback::Event::Stop);
    }
    bool isPlaying() const override {
        return startedAt_ && Scheduler::current().uptime() < *startedAt_ + duration_;
    }

private:
    void note(SimTonePlayback::Event::Kind kind) {
        if (auto owner = owner_.lock())
            owner->note({path_, kind, volume_, Scheduler::current().uptime()});
    }
    std::weak_ptr<SimTonePlayback> owner_;
    QString path_;
    Duration duration_;
    float volume_;
    std::optional<Duration> startedAt_;
};

} // namespace detail_SimTonePlayer

std::unique_ptr<TonePlayer> SimTonePlayback::load(const QString& path, float volume) {
    {
        std::lock_guard lock(mutex_);
        ++loads_;
    }
    const auto facts = inspectWavFile(path);
    if (!facts)
        return nullptr;
    return std::make_unique<detail_SimTonePlayer::Player>(weak_from_this(), path, facts->duration, volume);
}

std::vector<SimTonePlayback::Event> SimTonePlayback::events() const {
    std::lock_guard lock(mutex_);
    return events_;
}

void SimTonePlayback::clearEvents() {
    std::lock_guard lock(mutex_);
    events_.clear();
}

int SimTonePlayback::loads() const {
    std::lock_guard lock(mutex_);
    return loads_;
}

void SimTonePlayback::note(Event event) {
    std::lock_guard lock(mutex_);
    events_.push_back(std::move(event));
}

} // namespace zv::sim
