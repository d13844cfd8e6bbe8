#include "platform/audio/qt/QtSinkHost.h"

#include "foundation/EventLoopQueue.h"
#include "foundation/Latch.h"
#include "foundation/Scheduler.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QIODevice>
#include <QMediaDevices>

#include <QCoreApplication>
#include <algorithm>
#include <mutex>

namespace zv {

namespace detail_QtSinkHost {

// The device the sink pulls from. Never at an end: silence follows the queued audio, so the
// output keeps running.
class PullDevice final : public QIODevice {
public:
    PullDevice(int channels, std::shared_ptr<QtSinkSource> source)
        : channels_(std::max(1, channels)), source_(std::move(source)) {}
    void setSink(QAudioSink* sink) { sink_ = sink; }
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return QIODevice::bytesAvailable() + (1 << 20); }

protected:
    qint64 readData(char* data, qint64 maxSize) override {
        const qint64 bytesPerFrame = qint64(sizeof(float)) * channels_;
        const qint64 frames = maxSize / bytesPerFrame;
        const qint64 buffered = sink_ ? (sink_->bufferSize() - sink_->bytesFree()) / bytesPerFrame : 0;
        source_->pullFrames(reinterpret_cast<float*>(data), frames, buffered);
        return frames * bytesPerFrame;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    int channels_;
    std::shared_ptr<QtSinkSource> source_;
    QAudioSink* sink_ = nullptr;
};

QString errorText(QAudio::Error error) {
    switch (error) {
    case QAudio::OpenError:
        return QCoreApplication::translate("AudioOutput", "Audioausgang konnte nicht geöffnet werden");
    case QAudio::IOError:
        return QCoreApplication::translate("AudioOutput", "Audioausgang: Ein-/Ausgabefehler");
    case QAudio::UnderrunError:
        return QCoreApplication::translate("AudioOutput", "Audioausgang: Unterlauf");
    case QAudio::FatalError:
        return QCoreApplication::translate("AudioOutput", "Audioausgang nicht verfügbar");
    case QAudio::NoError:
        break;
    }
    return QCoreApplication::translate("AudioOutput", "Audioausgang startete nicht");
}

} // namespace detail_QtSinkHost

struct QtSinkHost::Objects {
    std::unique_ptr<QMediaDevices> devices;
    std::unique_ptr<detail_QtSinkHost::PullDevice> device;
    std::unique_ptr<QAudioSink> sink;
};

// The sink thread announces through the host only while it lives: the destructor waits for an
// announcement in progress and stops the later ones.
struct QtSinkHost::Announcer {
    std::mutex mutex;
    QtSinkHost* host = nullptr;

    void announce() {
        std::lock_guard lock(mutex);
        if (host)
            Q_EMIT host->outputsChanged();
    }
};

QtSinkHost::QtSinkHost(std::shared_ptr<EventLoopQueue> queue)
    : queue_(std::move(queue)), objects_(std::make_shared<Objects>()),
      announcer_(std::make_shared<Announcer>()) {
    announcer_->host = this;
    queue_->post([objects = objects_, announcer = announcer_] {
        objects->devices = std::make_unique<QMediaDevices>();
        QObject::connect(objects->devices.get(), &QMediaDevices::audioOutputsChanged, objects->devices.get(),
                         [announcer] { announcer->announce(); });
    });
}

QtSinkHost::~QtSinkHost() {
    {
        std::lock_guard lock(announcer_->mutex);
        announcer_->host = nullptr;
    }
    queue_->post([objects = objects_] {
        if (objects->sink)
            objects->sink->stop();
        objects->sink.reset();
        objects->device.reset();
        objects->devices.reset();
    });
}

std::expected<void, QString> QtSinkHost::start(int sampleRate, int channels,
                                               std::shared_ptr<QtSinkSource> source, int bufferFrames) {
    // The answer box is shared, so an answer after the wait ran out touches nothing of the caller.
    struct Box {
        Latch latch;
        std::mutex mutex;
        QString error;
    };
    auto box = std::make_shared<Box>();
    queue_->post([box, objects = objects_, sampleRate, channels, bufferFrames,
                  feed = std::move(source)]() mutable {
        QString error;
        if (!objects->sink) {
            const QAudioDevice output = QMediaDevices::defaultAudioOutput();
            if (output.isNull()) {
                error = QStringLiteral("Kein Audioausgang vorhanden");
            } else {
                QAudioFormat format;
                format.setSampleRate(sampleRate);
                format.setChannelCount(std::max(1, channels));
                format.setSampleFormat(QAudioFormat::Float);
                objects->sink = std::make_unique<QAudioSink>(output, format);
                if (bufferFrames > 0)
                    objects->sink->setBufferSize(format.bytesForFrames(bufferFrames));
                objects->device = std::make_unique<detail_QtSinkHost::PullDevice>(channels, std::move(feed));
                objects->device->open(QIODevice::ReadOnly);
                objects->device->setSink(objects->sink.get());
            }
        }
        if (objects->sink) {
            if (objects->sink->state() == QAudio::SuspendedState)
                objects->sink->resume();
            else if (objects->sink->state() == QAudio::StoppedState)
                objects->sink->start(objects->device.get());
            if (objects->sink->state() == QAudio::StoppedState)
                error = detail_QtSinkHost::errorText(objects->sink->error());
        }
        {
            std::lock_guard lock(box->mutex);
            box->error = error;
        }
        box->latch.countDown();
    });
    if (!Scheduler::current().wait(box->latch, std::chrono::seconds(2)))
        return std::unexpected(QCoreApplication::translate("AudioOutput", "Audioausgang antwortet nicht"));
    std::lock_guard lock(box->mutex);
    if (!box->error.isEmpty())
        return std::unexpected(box->error);
    return {};
}

void QtSinkHost::suspend() {
    queue_->post([objects = objects_] {
        if (objects->sink && objects->sink->state() != QAudio::StoppedState)
            objects->sink->suspend();
    });
}

void QtSinkHost::stop() {
    queue_->post([objects = objects_] {
        if (objects->sink)
            objects->sink->stop();
    });
}

} // namespace zv
