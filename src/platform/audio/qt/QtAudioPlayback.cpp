#include "platform/audio/qt/QtAudioPlayback.h"

#include "foundation/EventLoopQueue.h"
#include "foundation/Latch.h"
#include "foundation/Scheduler.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QMediaDevices>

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

PlaybackPullDevice::PlaybackPullDevice(std::shared_ptr<PlaybackPullSource> source)
    : source_(std::move(source)) {}

qint64 PlaybackPullDevice::bytesAvailable() const {
    // Never at an end: silence follows the queued audio, so the output keeps running.
    return QIODevice::bytesAvailable() + (1 << 20);
}

qint64 PlaybackPullDevice::readData(char* data, qint64 maxSize) {
    const qint64 bytesPerFrame = qint64(sizeof(float)) * std::max(1, source_->format().channels);
    const qint64 frames = maxSize / bytesPerFrame;
    if (sink_)
        source_->setBufferedFrames((sink_->bufferSize() - sink_->bytesFree()) / bytesPerFrame);
    source_->pull(reinterpret_cast<float*>(data), frames);
    return frames * bytesPerFrame;
}

namespace detail_QtAudioPlayback {

// The Qt objects of one graph; created, used and deleted on the sink thread.
struct Host {
    std::unique_ptr<QMediaDevices> devices;
    std::unique_ptr<PlaybackPullDevice> device;
    std::unique_ptr<QAudioSink> sink;
};

QString errorText(QAudio::Error error) {
    switch (error) {
    case QAudio::OpenError:
        return QStringLiteral("Audioausgang konnte nicht geöffnet werden");
    case QAudio::IOError:
        return QStringLiteral("Audioausgang: Ein-/Ausgabefehler");
    case QAudio::UnderrunError:
        return QStringLiteral("Audioausgang: Unterlauf");
    case QAudio::FatalError:
        return QStringLiteral("Audioausgang nicht verfügbar");
    case QAudio::NoError:
        break;
    }
    return {};
}

class Graph final : public AudioPlaybackGraph {
public:
    Graph(std::shared_ptr<EventLoopQueue> queue, std::unique_ptr<AudioFileReader> reader, float gainDb,
          std::function<void()> onChange)
        : queue_(std::move(queue)), source_(std::make_shared<PlaybackPullSource>(std::move(reader), gainDb)),
          host_(std::make_shared<Host>()), alive_(std::make_shared<std::atomic<bool>>(true)) {
        queue_->post([host = host_, alive = alive_, onChange = std::move(onChange)] {
            host->devices = std::make_unique<QMediaDevices>();
            QObject::connect(host->devices.get(), &QMediaDevices::audioOutputsChanged, host->devices.get(),
                             [alive, onChange] {
                                 if (alive->load() && onChange)
                                     onChange();
                             });
        });
    }

    ~Graph() override {
        alive_->store(false);
        queue_->post([host = host_] {
            if (host->sink)
                host->sink->stop();
            host->sink.reset();
            host->device.reset();
            host->devices.reset();
        });
    }

    std::expected<void, QString> start() override {
        const AudioFileFormat format = source_->format();
        auto answer =
            onSinkThread(std::chrono::seconds(2), [host = host_, source = source_, format]() -> QString {
                if (!host->sink) {
                    const QAudioDevice output = QMediaDevices::defaultAudioOutput();
                    if (output.isNull())
                        return QStringLiteral("Kein Audioausgang vorhanden");
                    QAudioFormat qtFormat;
                    qtFormat.setSampleRate(int(std::lround(format.sampleRate)));
                    qtFormat.setChannelCount(std::max(1, format.channels));
                    qtFormat.setSampleFormat(QAudioFormat::Float);
                    host->sink = std::make_unique<QAudioSink>(output, qtFormat);
                    host->device = std::make_unique<PlaybackPullDevice>(source);
                    host->device->open(QIODevice::ReadOnly);
                    host->device->setSink(host->sink.get());
                }
                switch (host->sink->state()) {
                case QAudio::SuspendedState:
                    host->sink->resume();
                    break;
                case QAudio::StoppedState:
                    host->sink->start(host->device.get());
                    break;
                default:
                    break;
                }
                if (host->sink->state() == QAudio::StoppedState) {
                    const QString text = errorText(host->sink->error());
                    return text.isEmpty() ? QStringLiteral("Audioausgang startete nicht") : text;
                }
                return {};
            });
        if (!answer)
            return std::unexpected(QStringLiteral("Audioausgang antwortet nicht"));
        if (!answer->isEmpty())
            return std::unexpected(*answer);
        running_ = true;
        return {};
    }

    bool isRunning() const override { return running_.load(); }

    void pause() override {
        running_ = false;
        queue_->post([host = host_] {
            if (host->sink && host->sink->state() != QAudio::StoppedState)
                host->sink->suspend();
        });
    }

    void stop() override {
        running_ = false;
        queue_->post([host = host_] {
            if (host->sink)
                host->sink->stop();
        });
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
    // Runs `fn` on the sink thread and waits at most `budget` for its answer; none when the budget
    // ran out (the answer box is shared, so a late answer touches nothing of this caller).
    std::optional<QString> onSinkThread(Duration budget, std::function<QString()> fn) {
        struct Box {
            Latch latch;
            std::mutex mutex;
            QString value;
        };
        auto box = std::make_shared<Box>();
        queue_->post([box, fn = std::move(fn)] {
            QString value = fn();
            {
                std::lock_guard lock(box->mutex);
                box->value = std::move(value);
            }
            box->latch.countDown();
        });
        if (!Scheduler::current().wait(box->latch, budget))
            return std::nullopt;
        std::lock_guard lock(box->mutex);
        return box->value;
    }

    std::shared_ptr<EventLoopQueue> queue_;
    std::shared_ptr<PlaybackPullSource> source_;
    std::shared_ptr<Host> host_;
    std::shared_ptr<std::atomic<bool>> alive_;
    std::atomic<bool> running_{false};
};

} // namespace detail_QtAudioPlayback

QtAudioPlayback::QtAudioPlayback()
    : sinkQueue_(EventLoopQueue::create(QStringLiteral("at.qelto.zelvan.zodi.playback-out"))) {}

QtAudioPlayback::~QtAudioPlayback() = default;

std::unique_ptr<AudioPlaybackGraph> QtAudioPlayback::makeGraph(std::unique_ptr<AudioFileReader> source,
                                                               float gainDb,
                                                               std::function<void()> onConfigurationChange) {
    return std::make_unique<detail_QtAudioPlayback::Graph>(sinkQueue_, std::move(source), gainDb,
                                                           std::move(onConfigurationChange));
}

} // namespace zv
