#include "audio/DictationRecorder.h"

#include "audio/DictationRecorderFiles.h"
#include "audio/HeldRecordings.h"
#include "audio/Pcm16Frames.h"
#include "audio/RecordingLog.h"
#include "diagnostics/ZVDiag.h"
#include "foundation/DispatchQueue.h"
#include "foundation/Latch.h"
#include "foundation/MainQueue.h"
#include "foundation/Scheduler.h"
#include "foundation/WriteRoom.h"

#include <QFile>

#include <new>

namespace zv {

// Everything the file queue touches. Jobs hold it, so work enqueued before the recorder went away
// still runs, and the last of them releases (finalises) the file.
struct DictationRecorder::Core {
    // A recording's audio is kept beside its file, up to half an hour, while the file is open: a
    // file whose writing failed (a full disk) is written again from it once it can be.
    static constexpr qsizetype kMaxHeldBytes = qsizetype(30) * 60 * kSampleRate * 2;

    std::shared_ptr<AudioFiles> files;
    std::shared_ptr<HeldRecordings> held;
    // File queue only.
    std::unique_ptr<AudioFileWriter> audioFile;
    std::int64_t writtenFrames = 0;
    bool writeFailed = false;
    QString path;
    QByteArray pcm;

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

    std::int64_t heldFrames() const { return pcm.size() / 2; }
    bool hasFailed() const {
        std::lock_guard lock(stateLock);
        return state.failed;
    }

    // Closes the file. After a failure the recording is handed to the held recordings when
    // `keep`: the file holds less than was recorded, or nothing.
    void release(bool keep) {
        const bool whole = audioFile && writtenFrames > 0 && !hasFailed();
        audioFile.reset();
        {
            std::lock_guard lock(stateLock);
            state.opened = false;
        }
        // A recording written whole: a disk that was full may have room again.
        if (whole)
            WriteRoom::noteWritten();
        if (keep && hasFailed() && held && !path.isEmpty() && pcm.size() >= 2) {
            qCWarning(lcAudioRecorder).noquote()
                << QStringLiteral("Aufnahme nicht vollständig geschrieben – %1 s im Speicher gehalten, bis "
                                  "sie geschrieben werden kann.")
                       .arg(double(heldFrames()) / kSampleRate, 0, 'f', 1);
            held->hold(path, std::move(pcm));
        }
        pcm = QByteArray();
    }

    void write(const QByteArray& bytes) {
        if (held && !path.isEmpty() && pcm.size() + bytes.size() <= kMaxHeldBytes)
            pcm += bytes;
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
                                     std::shared_ptr<AudioFiles> files, std::shared_ptr<HeldRecordings> held)
    : ioQueue_(std::move(ioQueue)), core_(std::make_shared<Core>()) {
    core_->files = std::move(files);
    core_->held = std::move(held);
    core_->owner = this;
}

DictationRecorder::~DictationRecorder() {
    {
        std::lock_guard lock(core_->failureLock);
        core_->owner = nullptr;
    }
    // Whoever drops the recorder, its file is finalised on the file queue, after every write
    // enqueued before, and stays readable.
    ioQueue_->post([core = core_] { core->release(true); });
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
        core->path = path;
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
    ioQueue_->post([core = core_] { core->release(true); });
}

void DictationRecorder::closeAndWait(std::function<void()> completion) {
    ioQueue_->post([core = core_, completion = std::move(completion)]() mutable {
        core->release(true);
        if (completion)
            MainQueue::instance().post(std::move(completion));
    });
}

void DictationRecorder::closeKeeping(double minimumSeconds,
                                     std::function<void(std::optional<QString>)> completion) {
    const std::optional<QString> url = takeTempURL();
    ioQueue_->post([core = core_, url, minimumSeconds, completion = std::move(completion)] {
        // After a failure what counts is the audio held to be written, not what reached the file.
        const bool failed = core->hasFailed() && core->held && core->heldFrames() > 0;
        const std::int64_t frames = failed ? core->heldFrames() : core->writtenFrames;
        const bool keep = url && double(frames) / kSampleRate >= minimumSeconds;
        core->release(keep);
        std::optional<QString> kept;
        if (keep)
            kept = url;
        else if (url)
            detail_DictationRecorder::removeWithSideFile(*url);
        if (completion)
            MainQueue::instance().post([completion, kept] { completion(kept); });
    });
}

void DictationRecorder::closeForQuit(Duration timeout) {
    ZVDiag::shared().count(TelemetryCounter::audioCloseAttempt);
    // The latch is shared with the job: the close may run after this caller gave up.
    auto done = std::make_shared<Latch>();
    ioQueue_->post([core = core_, done] {
        core->release(true);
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
        core->release(false);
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
