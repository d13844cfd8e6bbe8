#include "platform/audio/qt/QtStreamPlayback.h"

#include "foundation/EventLoopQueue.h"
#include "platform/audio/qt/QtSinkHost.h"

#include <algorithm>

namespace zv {

void StreamPullSource::schedule(std::vector<float> samples) {
    std::lock_guard lock(mutex_);
    queued_.push_back({std::move(samples), 0});
}

void StreamPullSource::setPlaying(bool playing) {
    std::lock_guard lock(mutex_);
    playing_ = playing;
}

void StreamPullSource::clear() {
    std::lock_guard lock(mutex_);
    playing_ = false;
    queued_.clear();
    fed_.clear();
}

void StreamPullSource::pull(float* out, std::int64_t frames) {
    int heardBuffers = 0;
    {
        std::lock_guard lock(mutex_);
        std::int64_t done = 0;
        while (playing_ && done < frames && !queued_.empty()) {
            Buffer& buffer = queued_.front();
            const auto take =
                std::min<std::int64_t>(frames - done, std::int64_t(buffer.samples.size() - buffer.next));
            std::copy_n(buffer.samples.begin() + std::ptrdiff_t(buffer.next), take, out + done);
            buffer.next += std::size_t(take);
            done += take;
            if (buffer.next >= buffer.samples.size()) {
                fed_.push_back(position_ + done);
                queued_.pop_front();
            }
        }
        std::fill(out + done, out + frames, 0.0f);
        if (playing_) {
            position_ += frames;
            for (std::int64_t at = 0; tap_ && at < frames; at += 1024)
                tap_->tapped(out + at, int(std::min<std::int64_t>(1024, frames - at)));
        }
        const std::int64_t heardUpTo = position_ - buffered_.load();
        while (!fed_.empty() && fed_.front() <= heardUpTo) {
            ++heardBuffers;
            fed_.pop_front();
        }
    }
    for (int i = 0; i < heardBuffers; ++i)
        Q_EMIT heard();
}

namespace detail_QtStreamPlayback {

class Output final : public StreamOutput {
public:
    Output(std::shared_ptr<EventLoopQueue> queue, int sampleRate, std::shared_ptr<StreamTap> tap)
        : rate_(sampleRate), source_(std::make_shared<StreamPullSource>(std::move(tap))),
          host_(std::move(queue)) {
        connect(&host_, &QtSinkHost::outputsChanged, this, &StreamOutput::configurationChanged,
                Qt::DirectConnection);
        connect(source_.get(), &StreamPullSource::heard, this, &StreamOutput::bufferHeard,
                Qt::DirectConnection);
    }

    ~Output() override { source_->clear(); }

    std::expected<void, QString> start() override {
        auto started = host_.start(rate_, 1, source_);
        if (started)
            running_ = true;
        return started;
    }

    bool isRunning() const override { return running_.load(); }

    void schedule(std::vector<float> samples) override { source_->schedule(std::move(samples)); }
    void play() override { source_->setPlaying(true); }
    void stopPlayer() override { source_->clear(); }

    void stop() override {
        running_ = false;
        source_->clear();
        host_.stop();
    }

private:
    int rate_;
    std::shared_ptr<StreamPullSource> source_;
    QtSinkHost host_;
    std::atomic<bool> running_{false};
};

} // namespace detail_QtStreamPlayback

QtStreamPlayback::QtStreamPlayback()
    : sinkQueue_(EventLoopQueue::create(QStringLiteral("at.qelto.zelvan.zodi.speech-out"))) {}

QtStreamPlayback::~QtStreamPlayback() = default;

std::unique_ptr<StreamOutput> QtStreamPlayback::makeOutput(int sampleRate, std::shared_ptr<StreamTap> tap) {
    return std::make_unique<detail_QtStreamPlayback::Output>(sinkQueue_, sampleRate, std::move(tap));
}

} // namespace zv
