#include "audio/HeldRecordings.h"

#include "audio/DictationRecorder.h"
#include "audio/Pcm16Frames.h"
#include "audio/RecordingLog.h"

#include <QFile>
#include <QFileInfo>

#include <vector>

namespace zv {

void HeldRecordings::hold(const QString& path, QByteArray pcm) {
    std::lock_guard lock(lock_);
    held_[path] = std::move(pcm);
}

bool HeldRecordings::holds(const QString& path) const {
    std::lock_guard lock(lock_);
    return held_.contains(path);
}

qsizetype HeldRecordings::count() const {
    std::lock_guard lock(lock_);
    return qsizetype(held_.size());
}

void HeldRecordings::forget(const QString& path) {
    std::lock_guard lock(lock_);
    held_.erase(path);
}

void HeldRecordings::forgetAll() {
    std::lock_guard lock(lock_);
    held_.clear();
}

QStringList HeldRecordings::writeHeld() {
    std::vector<std::pair<QString, QByteArray>> pending;
    {
        std::lock_guard lock(lock_);
        pending.assign(held_.begin(), held_.end());
    }
    QStringList written;
    for (const auto& [path, pcm] : pending) {
        if (!write(path, pcm))
            continue;
        std::lock_guard lock(lock_);
        // Forgotten meanwhile (the recording was discarded): its file goes too.
        if (held_.erase(path) == 0)
            QFile::remove(path);
        else
            written << path;
    }
    if (!written.isEmpty())
        qCInfo(lcAudioRecorder).noquote()
            << QStringLiteral("%1 im Speicher gehaltene Aufnahmen geschrieben.").arg(written.size());
    return written;
}

std::map<QString, QString> HeldRecordings::writeHeldInto(const QString& folder) {
    std::vector<std::pair<QString, QByteArray>> pending;
    {
        std::lock_guard lock(lock_);
        pending.assign(held_.begin(), held_.end());
    }
    std::map<QString, QString> moved;
    for (const auto& [path, pcm] : pending) {
        const QString target = folder + QLatin1Char('/') + QFileInfo(path).fileName();
        if (!write(target, pcm)) {
            QFile::remove(target);
            continue;
        }
        std::lock_guard lock(lock_);
        if (held_.erase(path) == 0) {
            QFile::remove(target);
            continue;
        }
        // What an earlier attempt left at the old place is less than the recording.
        QFile::remove(path);
        moved.emplace(path, target);
    }
    if (!moved.empty())
        qCInfo(lcAudioRecorder).noquote()
            << QStringLiteral("%1 im Speicher gehaltene Aufnahmen nach %2 geschrieben.")
                   .arg(moved.size())
                   .arg(folder);
    return moved;
}

bool HeldRecordings::write(const QString& path, const QByteArray& pcm) const {
    if (!files_ || pcm.size() < 2)
        return false;
    auto writer = files_->createForWriting(path, DictationRecorder::outputSettings());
    if (!writer)
        return false;
    const int channels = std::max(1, (*writer)->processingFormat().channels);
    // In blocks of a second, as the recorder writes them.
    constexpr qsizetype kBlock = qsizetype(DictationRecorder::kSampleRate) * 2;
    for (qsizetype at = 0; at + 1 < pcm.size(); at += kBlock) {
        const QByteArray block = pcm.mid(at, kBlock);
        std::unique_ptr<float[]> samples = pcm16ToFloatFrames(block, channels);
        if (!samples || !(*writer)->write(samples.get(), block.size() / 2)) {
            writer->reset();
            return false;
        }
    }
    writer->reset(); // finalises the file
    // Written whole only when it reads back with all its frames.
    const auto probe = probeAudioFile(*files_, path);
    return probe && probe->frames >= pcm.size() / 2 - DictationRecorder::kSampleRate / 10;
}

} // namespace zv
