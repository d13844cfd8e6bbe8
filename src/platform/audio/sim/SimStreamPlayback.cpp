#include "platform/audio/sim/SimStreamPlayback.h"

#include "foundation/MainQueue.h"
#include "foundation/Scheduler.h"

#include <algorithm>

namespace zv::sim {

SimStreamOutput::SimStreamOutput(std::shared_ptr<SimStreamState> state, int sampleRate,
                                 std::shared_ptr<StreamTap> tap)
    : state_(std::move(state)), rate_(std::max(1, sampleRate)), tap_(std::move(tap)) {
    state_->outputs.push_back(this);
}

SimStreamOutput::~SimStreamOutput() {
    *alive_ = false;
    timer_.cancel();
    std::erase(state_->outputs, this);
}

std::expected<void, QString> SimStreamOutput::start() {
    if (state_->failStart)
        return std::unexpected(QStringLiteral("Audioausgang startete nicht"));
    running_ = true;
    return {};
}

void SimStreamOutput::schedule(std::vector<float> samples) {
    state_->scheduled += samples.size();
    queued_.push_back(std::move(samples));
    playNext();
}

void SimStreamOutput::play() {
    playing_ = true;
    playNext();
}

void SimStreamOutput::stopPlayer() {
    playing_ = false;
    busy_ = false;
    timer_.cancel();
    queued_.clear();
}

void SimStreamOutput::stop() {
    stopPlayer();
    running_ = false;
}

void SimStreamOutput::playNext() {
    if (!playing_ || !running_ || busy_ || queued_.empty())
        return;
    busy_ = true;
    const auto length = std::chrono::microseconds(std::int64_t(queued_.front().size()) * 1'000'000 / rate_);
    timer_ = Scheduler::current().after(MainQueue::instance(), length, [this, alive = alive_] {
        if (!*alive || !busy_)
            return;
        busy_ = false;
        std::vector<float> samples = std::move(queued_.front());
        queued_.pop_front();
        for (std::size_t at = 0; tap_ && at < samples.size(); at += 1024)
            tap_->tapped(samples.data() + at, int(std::min<std::size_t>(1024, samples.size() - at)));
        state_->heard.insert(state_->heard.end(), samples.begin(), samples.end());
        Q_EMIT bufferHeard();
        if (*alive)
            playNext();
    });
}

std::unique_ptr<StreamOutput> SimStreamPlayback::makeOutput(int sampleRate, std::shared_ptr<StreamTap> tap) {
    ++made;
    return std::make_unique<SimStreamOutput>(state, sampleRate, std::move(tap));
}

void SimStreamPlayback::changeConfiguration() const {
    const auto live = state->outputs;
    for (SimStreamOutput* output : live)
        output->changeConfiguration();
}

} // namespace zv::sim
