#include "platform/audio/qt/QtStreamPlayback.h"

#include "foundation/EventLoopQueue.h"
#include "foundation/Latch.h"
#include "foundation/Scheduler.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QMediaDevices>

#include <algorithm>

namespace zv {

void StreamPullSource::schedule(std::vector<float> samples, std::function<void()> played) {
    std::lock_guard lock(mutex_);
    queued_.push_back({std::move(samples), 0, std::move(played)});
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
    std::vector<std::function<void()>> heard;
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
                fed_.emplace_back(position_ + done, std::move(buffer.played));
                queued_.pop_front();
            }
        }
        std::fill(out + done, out + frames, 0.0f);
        if (playing_) {
            position_ += frames;
            for (std::int64_t at = 0; tap_ && at < frames; at += 1024)
                tap_(out + at, int(std::min<std::int64_t>(1024, frames - at)));
        }
        const std::int64_t heardUpTo = position_ - buffered_.load();
        while (!fed_.empty() && fed_.front().first <= heardUpTo) {
            heard.push_back(std::move(fed_.front().second));
            fed_.pop_front();
        }
    }
    for (auto& played : heard)
        if (played)
            played();
}

qint64 StreamPullDevice::bytesAvailable() const {
    // Never at an end: silence follows the queued audio, so the output keeps running.
    return QIODevice::bytesAvailable() + (1 << 20);
}

qint64 StreamPullDevice::readData(char* data, qint64 maxSize) {
    const qint64 frames = maxSize / qint64(sizeof(float));
    if (sink_)
        source_->setBufferedFrames((sink_->bufferSize() - sink_->bytesFree()) / qint64(sizeof(float)));
    source_->pull(reinterpret_cast<float*>(data), frames);
    return frames * qint64(sizeof(float));
}

namespace detail_QtStreamPlayback {

struct Host {
    std::unique_ptr<QMediaDevices> devices;
    std::unique_ptr<StreamPullDevice> device;
    std::unique_ptr<QAudioSink> sink;
};

class Output final : public StreamOutput {
public:
    Output(std::shared_ptr<EventLoopQueue> queue, int sampleRate, std::function<void(const float*, int)> tap,
           std::function<void()> onChange)
        : queue_(std::move(queue)), rate_(sampleRate),
          source_(std::make_shared<StreamPullSource>(std::move(tap))), host_(std::make_shared<Host>()),
          alive_(std::make_shared<std::atomic<bool>>(true)) {
        queue_->post([host = host_, alive = alive_, onChange = std::move(onChange)] {
            host->devices = std::make_unique<QMediaDevices>();
            QObject::connect(host->devices.get(), &QMediaDevices::audioOutputsChanged, host->devices.get(),
                             [alive, onChange] {
                                 if (alive->load() && onChange)
                                     onChange();
                             });
        });
    }

    ~Output() override {
        alive_->store(false);
        source_->clear();
        queue_->post([host = host_] {
            if (host->sink)
                host->sink->stop();
            host->sink.reset();
            host->device.reset();
            host->devices.reset();
        });
    }

    std::expected<void, QString> start() override {
        struct Box {
            Latch latch;
            std::mutex mutex;
            QString error;
        };
        auto box = std::make_shared<Box>();
        queue_->post([box, host = host_, source = source_, rate = rate_] {
            QString error;
            if (!host->sink) {
                const QAudioDevice output = QMediaDevices::defaultAudioOutput();
                if (output.isNull()) {
                    error = QStringLiteral("Kein Audioausgang vorhanden");
                } else {
                    QAudioFormat format;
                    format.setSampleRate(rate);
                    format.setChannelCount(1);
                    format.setSampleFormat(QAudioFormat::Float);
                    host->sink = std::make_unique<QAudioSink>(output, format);
                    host->device = std::make_unique<StreamPullDevice>(source);
                    host->device->open(QIODevice::ReadOnly);
                    host->device->setSink(host->sink.get());
                }
            }
            if (host->sink && host->sink->state() == QAudio::StoppedState) {
                host->sink->start(host->device.get());
                if (host->sink->state() == QAudio::StoppedState)
                    error = QStringLiteral("Audioausgang startete nicht");
            }
            {
                std::lock_guard lock(box->mutex);
                box->error = error;
            }
            box->latch.countDown();
        });
        if (!Scheduler::current().wait(box->latch, std::chrono::seconds(2)))
            return std::unexpected(QStringLiteral("Audioausgang antwortet nicht"));
        std::lock_guard lock(box->mutex);
        if (!box->error.isEmpty())
            return std::unexpected(box->error);
        running_ = true;
        return {};
    }

    bool isRunning() const override { return running_.load(); }

    void schedule(std::vector<float> samples, std::function<void()> played) override {
        source_->schedule(std::move(samples), std::move(played));
    }
    void play() override { source_->setPlaying(true); }
    void stopPlayer() override { source_->clear(); }

    void stop() override {
        running_ = false;
        source_->clear();
        queue_->post([host = host_] {
            if (host->sink)
                host->sink->stop();
        });
    }

private:
    std::shared_ptr<EventLoopQueue> queue_;
    int rate_;
    std::shared_ptr<StreamPullSource> source_;
    std::shared_ptr<Host> host_;
    std::shared_ptr<std::atomic<bool>> alive_;
    std::atomic<bool> running_{false};
};

} // namespace detail_QtStreamPlayback

QtStreamPlayback::QtStreamPlayback()
    : sinkQueue_(EventLoopQueue::create(QStringLiteral("at.qelto.zelvan.zodi.speech-out"))) {}

QtStreamPlayback::~QtStreamPlayback() = default;

std::unique_ptr<StreamOutput> QtStreamPlayback::makeOutput(int sampleRate,
                                                           std::function<void(const float*, int)> tap,
                                                           std::function<void()> onConfigurationChange) {
    return std::make_unique<detail_QtStreamPlayback::Output>(sinkQueue_, sampleRate, std::move(tap),
                                                             std::move(onConfigurationChange));
}

} // namespace zv
