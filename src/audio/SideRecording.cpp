#include "audio/SideRecording.h"

#include "audio/Pcm16Frames.h"
#include "audio/RecordingLog.h"
#include "base/Uuid.h"
#include "foundation/ApplicationPaths.h"
#include "foundation/DispatchQueue.h"
#include "foundation/Scheduler.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <new>
#include <vector>

namespace zv {

struct SideRecording::Core {
    std::shared_ptr<AudioFiles> files;
    std::unique_ptr<AudioFileWriter> audioFile; // file queue only

    void write(const QByteArray& bytes) {
        if (!audioFile || bytes.size() < 2)
            return;
        const std::int64_t frames = bytes.size() / 2;
        const int channels = std::max(1, audioFile->processingFormat().channels);
        std::unique_ptr<float[]> buffer = pcm16ToFloatFrames(bytes, channels);
        if (!buffer)
            return;
        if (auto written = audioFile->write(buffer.get(), frames); !written)
            qCWarning(lcRawDump).noquote()
                << QStringLiteral("Roh-Write fehlgeschlagen: %1").arg(written.error().description);
    }
};

namespace detail_SideRecording {

QString stamp(WallTime now) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime).toString(QStringLiteral("yyyyMMdd-HHmmsszzz"));
}

// The dictation id goes into a file name: only a UUID can never climb out of the folder.
QString fileNameFor(const std::optional<QString>& name) {
    if (name && !name->isEmpty() && parseUuid(name->toStdString()))
        return *name;
    return stamp(Scheduler::current().wallNow());
}

QString folderIn(const QString& support) {
    return support + QLatin1Char('/') + QLatin1String(SideRecording::kFolderName);
}

} // namespace detail_SideRecording

SideRecording::SideRecording(std::shared_ptr<DispatchQueue> ioQueue, QString path)
    : ioQueue_(std::move(ioQueue)), core_(std::make_shared<Core>()), path_(std::move(path)) {}

SideRecording::~SideRecording() {
    // Going away without close still closes the file, after the work enqueued before.
    ioQueue_->post([core = core_] { core->audioFile.reset(); });
}

AudioFileSettings SideRecording::wavSettings() {
    return AudioFileSettings{AudioFileType::WavPcm16, 16000, 1, 0};
}

std::optional<QString> SideRecording::directory(const ApplicationPaths& paths) {
    const QString support = paths.applicationSupport();
    if (support.isEmpty())
        return std::nullopt;
    const QString folder = detail_SideRecording::folderIn(support);
    makePrivateDirectory(folder); // a failure shows when the file is opened
    return folder;
}

std::shared_ptr<SideRecording> SideRecording::create(std::shared_ptr<DispatchQueue> ioQueue,
                                                     std::shared_ptr<AudioFiles> files,
                                                     const ApplicationPaths& paths,
                                                     const std::optional<QString>& name) {
    const std::optional<QString> folder = directory(paths);
    if (!folder)
        return nullptr;
    const QString path =
        *folder + QStringLiteral("/raw-") + detail_SideRecording::fileNameFor(name) + QStringLiteral(".wav");
    std::shared_ptr<SideRecording> recording(new SideRecording(std::move(ioQueue), path));
    recording->core_->files = std::move(files);
    recording->ioQueue_->post([core = recording->core_, folder = *folder, path] {
        prune(folder);
        auto created = core->files->createForWriting(path, wavSettings());
        if (created) {
            core->audioFile = std::move(*created);
            return;
        }
        qCWarning(lcRawDump).noquote() << QStringLiteral("Roh-Nebenaufnahme konnte nicht geöffnet werden: %1")
                                              .arg(created.error().description);
    });
    return recording;
}

void SideRecording::write(const QByteArray& bytes) {
    ioQueue_->post([core = core_, bytes] { core->write(bytes); });
}

void SideRecording::close() {
    ioQueue_->post([core = core_] { core->audioFile.reset(); });
}

void SideRecording::sweep(const std::shared_ptr<DispatchQueue>& queue, const ApplicationPaths& paths) {
    const QString support = paths.applicationSupport();
    if (support.isEmpty())
        return;
    const QString folder = detail_SideRecording::folderIn(support);
    if (!QFileInfo::exists(folder))
        return;
    queue->post([folder] { prune(folder); });
}

void SideRecording::prune(const QString& folder) {
    QDir dir(folder);
    if (!dir.exists())
        return;
    struct Kept {
        QString path;
        QDateTime modified;
        std::int64_t size;
    };
    const QDateTime now =
        QDateTime::fromMSecsSinceEpoch(std::chrono::duration_cast<std::chrono::milliseconds>(
                                           Scheduler::current().wallNow().time_since_epoch())
                                           .count(),
                                       Qt::UTC);
    const QDateTime cutoff = now.addSecs(-kMaxAgeSeconds);
    std::vector<Kept> kept;
    // Regular files only: a folder that happens to end in ".wav" is not ours to remove.
    const QFileInfoList entries = dir.entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::NoSort);
    for (const QFileInfo& entry : entries) {
        if (entry.suffix() != QLatin1String("wav"))
            continue;
        const QDateTime modified = entry.lastModified();
        if (!modified.isValid())
            continue;
        if (modified < cutoff) {
            QFile::remove(entry.absoluteFilePath());
            continue;
        }
        kept.push_back({entry.absoluteFilePath(), modified, entry.size()});
    }
    std::int64_t total = 0;
    for (const Kept& k : kept)
        total += k.size;
    if (total <= kMaxTotalBytes)
        return;
    std::stable_sort(kept.begin(), kept.end(),
                     [](const Kept& a, const Kept& b) { return a.modified < b.modified; });
    for (const Kept& k : kept) {
        if (total <= kMaxTotalBytes)
            break;
        // Only a file that is gone frees its bytes; one that could not be removed still counts.
        if (QFile::remove(k.path) || !QFileInfo::exists(k.path))
            total -= k.size;
    }
}

} // namespace zv
