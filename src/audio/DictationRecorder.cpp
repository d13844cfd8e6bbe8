#include "audio/DictationRecorder.h"

#include "audio/DictationRecorderFiles.h"
#include "audio/Pcm16Frames.h"
#include "audio/RecordingLog.h"
#include "diagnostics/ZVDiag.h"
#include "foundation/DispatchQueue.h"
#include "foundation/Latch.h"
#include "foundation/MainQueue.h"
#include "foundation/Scheduler.h"

#include <QFile>

#include <new>

namespace zv {

// Everything the file queue touches. Jobs hold it, so work enqueued before the recorder went away
// still runs, and the last of them releases (finalises) the file.
struct DictationRecorder::Core {
    std::shared_ptr<AudioFiles> files;
    // File queue only.
    std::unique_ptr<AudioFileWriter> audioFile;
    std::int64_t writtenFrames = 0;
    bool writeFailed = false;

    mutable std::mutex stateLock;
    State state;

    // Who hears a failure: cleared when the recorder goes, so a late failure reaches nobody.
    std::mutex failureLock;
    DictationRecorder* owner = nullptr;

    void reportFailure() {
        {
            std::lock_guard lock(stateLock);
            if (state.failed)
                return;
            state.failed = true;
            state.failedAtFrames = writtenFrames;
        }
        std::lock_guard lock(failureLock);
        if (owner)
            Q_EMIT owner->failed();
    }

    void release() {
        audioFile.reset();
        std::lock_guard lock(stateLock);
        state.opened = false;
    }

    void write(const QByteArray& bytes) {
        if (!audioFile || bytes.size() < 2)
            return;
        const std::int64_t frames = bytes.size() / 2;
        const AudioFileFormat format = audioFile->processingFormat();
        const int channels = std::max(1, format.channels);
        std::unique_ptr<float[]> buffer = pcm16ToFloatFrames(bytes, channels);
        if (!buffer) {
            reportFailure();
            qCWarning(lcAudioRecorder).noquote()
                << QStringLiteral("Audio-Puffer für den Mitschnitt nicht angelegt (%1 Frames)").arg(frames);
            return;
        }
        auto written = audioFile->write(buffer.get(), frames);
        if (written) {
            writtenFrames += frames;
            return;
        }
        if (writeFailed)
            return;
        writeFailed = true;
        reportFailure();
        qCWarning(lcAudioRecorder).noquote()
            << QStringLiteral("Audio-Write fehlgeschlagen: %1").arg(written.error().description);
        ZVDiag::shared().log(
            DiagCategory::audio, QStringLiteral("recording_write_failed"),
            {{QStringLiteral("code"), QString::number(written.error().code)},
             {QStringLiteral("written_s"), QString::number(double(writtenFrames) / kSampleRate, 'f', 1)}});
    }
};

namespace detail_DictationRecorder {
void removeWithSideFile(const QString& path) {
    QFile::remove(path);
    QFile::remove(recordingSideFile(path));
}
} // namespace detail_DictationRecorder

DictationRecorder::DictationRecorder(std::shared_ptr<DispatchQueue> ioQueue,
                                     std::shared_ptr<AudioFiles> files)
    : ioQueue_(std::move(ioQueue)), core_(std::make_shared<Core>()) {
    core_->files = std::move(files);
    core_->owner = this;
}

DictationRecorder::~DictationRecorder() {
    {
        std::lock_guard lock(core_->failureLock);
        core_->owner = nullptr;
    }
    // Whoever drops the recorder, its file is finalised on the file queue, after every write
    // enqueued before, and stays readable.
    ioQueue_->post([core = core_] { core->release(); });
}

AudioFileSettings DictationRecorder::outputSettings() {
    return AudioFileSettings{AudioFileType::M4aAac, kSampleRate, 1, 32000};
}

void DictationRecorder::open(const QString& path) {
    {
        std::lock_guard lock(urlLock_);
        tempURL_ = path;
    }
    ioQueue_->post([core = core_, path] {
        auto created = core->files->createForWriting(path, outputSettings());
        if (created) {
            core->audioFile = std::move(*created);
            std::lock_guard lock(core->stateLock);
            core->state.opened = true;
            return;
        }
        qCWarning(lcAudioRecorder).noquote()
            << QStringLiteral("Audiodatei konnte nicht geöffnet werden: %1").arg(created.error().description);
        core->reportFailure();
    });
}

void DictationRecorder::write(const QByteArray& bytes) {
    {
        std::lock_guard lock(core_->stateLock);
        core_->state.enqueuedFrames += bytes.size() / 2;
    }
    ioQueue_->post([core = core_, bytes] { core->write(bytes); });
}

void DictationRecorder::close() {
    ioQueue_->post([core = core_] { core->release(); });
}

void DictationRecorder::closeAndWait(std::function<void()> completion) {
    ioQueue_->post([core = core_, completion = std::move(completion)]() mutable {
        core->release();
        if (completion)
            MainQueue::instance().post(std::move(completion));
    });
}

void DictationRecorder::closeKeeping(double minimumSeconds,
                                     std::function<void(std::optional<QString>)> completion) {
    const std::optional<QString> url = takeTempURL();
    ioQueue_->post([core = core_, url, minimumSeconds, completion = std::move(completion)] {
        core->release();
        std::optional<QString> kept;
        if (url) {
            if (double(core->writtenFrames) / kSampleRate >= minimumSeconds)
                kept = url;
            else
                detail_DictationRecorder::removeWithSideFile(*url);
        }
        if (completion)
            MainQueue::instance().post([completion, kept] { completion(kept); });
    });
}

void DictationRecorder::closeForQuit(Duration timeout) {
    ZVDiag::shared().count(TelemetryCounter::audioCloseAttempt);
    // The latch is shared with the job: the close may run after this caller gave up.
    auto done = std::make_shared<Latch>();
    ioQueue_->post([core = core_, done] {
        core->release();
        done->countDown();
    });
    if (Scheduler::current().wait(*done, timeout)) {
        ZVDiag::shared().count(TelemetryCounter::audioCloseOK);
    } else {
        const double seconds = std::chrono::duration<double>(timeout).count();
        qCWarning(lcAudioRecorder).noquote()
            << QStringLiteral(
                   "Mitschnitt-Abschluss beim Beenden nicht innerhalb %1 s fertig – Datei bleibt ggf. "
                   "unvollständig.")
                   .arg(seconds, 0, 'f', 6);
        ZVDiag::shared().count(TelemetryCounter::audioCloseTimeout);
    }
    std::lock_guard lock(urlLock_);
    tempURL_.reset();
}

void DictationRecorder::discard() {
    std::optional<QString> url;
    {
        std::lock_guard lock(urlLock_);
        url = tempURL_;
    }
    ioQueue_->post([core = core_, url] {
        core->release();
        if (url)
            detail_DictationRecorder::removeWithSideFile(*url);
    });
    std::lock_guard lock(urlLock_);
    tempURL_.reset();
}

DictationRecorder::State DictationRecorder::state() const {
    std::lock_guard lock(core_->stateLock);
    return core_->state;
}

std::optional<QString> DictationRecorder::tempURL() const {
    std::lock_guard lock(urlLock_);
    return tempURL_;
}

std::optional<QString> DictationRecorder::takeTempURL() {
    std::lock_guard lock(urlLock_);
    return std::exchange(tempURL_, std::nullopt);
}

} // namespace zv
