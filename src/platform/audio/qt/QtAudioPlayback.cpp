#include "platform/audio/qt/QtAudioPlayback.h"

#include "foundation/EventLoopQueue.h"
#include "platform/audio/qt/QtSinkHost.h"

#include <algorithm>
#include <cmath>

namespace zv {

PlaybackPullSource::PlaybackPullSource(std::unique_ptr<AudioFileReader> reader, float gainDb)
    : reader_(std::move(reader)), format_(reader_ ? reader_->processingFormat() : AudioFileFormat{16000, 1}),
      gain_(std::pow(10.0f, gainDb / 20.0f)) {}

void PlaybackPullSource::schedule(std::int64_t startFrame, std::uint32_t frameCount) {
    std::lock_guard lock(mutex_);
    if (frameCount > 0)
        segments_.emplace_back(startFrame, std::int64_t(frameCount));
}

void PlaybackPullSource::setPlaying(bool playing) {
    std::lock_guard lock(mutex_);
    playing_ = playing;
}

void PlaybackPullSource::clear() {
    std::lock_guard lock(mutex_);
    playing_ = false;
    segments_.clear();
    fed_ = 0;
    realFed_ = 0;
}

void PlaybackPullSource::pull(float* out, std::int64_t frames) {
    const int channels = std::max(1, format_.channels);
    std::lock_guard lock(mutex_);
    std::int64_t done = 0;
    while (playing_ && reader_ && done < frames && !segments_.empty()) {
        auto& [next, left] = segments_.front();
        if (reader_->position() != next && !reader_->seek(next)) {
            segments_.pop_front();
            continue;
        }
        const auto got = reader_->read(out + done * channels, std::min(frames - done, left));
        if (!got || *got <= 0) {
            segments_.pop_front();
            continue;
        }
        float* first = out + done * channels;
        std::transform(first, first + *got * channels, first, [this](float v) { return v * gain_; });
        next += *got;
        left -= *got;
        if (left <= 0)
            segments_.pop_front();
        done += *got;
        realFed_ += *got;
    }
    std::fill(out + done * channels, out + frames * channels, 0.0f);
    if (playing_)
        fed_ += frames;
}

std::optional<std::int64_t> PlaybackPullSource::sampleTime() const {
    std::lock_guard lock(mutex_);
    if (!playing_)
        return std::nullopt;
    return std::clamp<std::int64_t>(fed_ - buffered_.load(), 0, realFed_);
}

namespace detail_QtAudioPlayback {

class Graph final : public AudioPlaybackGraph {
public:
    Graph(std::shared_ptr<EventLoopQueue> queue, std::unique_ptr<AudioFileReader> reader, float gainDb)
        : source_(std::make_shared<PlaybackPullSource>(std::move(reader), gainDb)), host_(std::move(queue)) {
        connect(&host_, &QtSinkHost::outputsChanged, this, &AudioPlaybackGraph::configurationChanged,
                Qt::DirectConnection);
    }

    std::expected<void, QString> start() override {
        const AudioFileFormat format = source_->format();
        auto started = host_.start(int(std::lround(format.sampleRate)), format.channels, source_);
        if (started)
            running_ = true;
        return started;
    }

    bool isRunning() const override { return running_.load(); }

    void pause() override {
        running_ = false;
        host_.suspend();
    }

    void stop() override {
        running_ = false;
        host_.stop();
    }

    void scheduleSegment(std::int64_t startFrame, std::uint32_t frameCount) override {
        source_->schedule(startFrame, frameCount);
    }
    void play() override { source_->setPlaying(true); }
    void stopPlayer() override { source_->clear(); }
    std::optional<std::int64_t> playerSampleTime() const override {
        if (!running_.load())
            return std::nullopt;
        return source_->sampleTime();
    }

private:
    std::shared_ptr<PlaybackPullSource> source_;
    QtSinkHost host_;
    std::atomic<bool> running_{false};
};

} // namespace detail_QtAudioPlayback

QtAudioPlayback::QtAudioPlayback()
    : sinkQueue_(EventLoopQueue::create(QStringLiteral("at.qelto.zelvan.zodi.playback-out"))) {}

QtAudioPlayback::~QtAudioPlayback() = default;

std::unique_ptr<AudioPlaybackGraph> QtAudioPlayback::makeGraph(std::unique_ptr<AudioFileReader> source,
                                                               float gainDb) {
    return std::make_unique<detail_QtAudioPlayback::Graph>(sinkQueue_, std::move(source), gainDb);
}

} // namespace zv
