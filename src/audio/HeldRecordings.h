#pragma once
// Recordings whose file could not be written (a full disk, a folder gone): the audio of each is
// kept in memory, under the path its file should have, until it can be written there. The
// recorder hands a recording over when it closes one whose writing failed; the recording-file
// store writes what it holds before it reads a capture, and forgets a capture it discards.
// Thread-safe; the writing runs on the recording-file queue.

#include "platform/audiofile/AudioFile.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <mutex>

namespace zv {

class HeldRecordings {
public:
    explicit HeldRecordings(std::shared_ptr<AudioFiles> files) : files_(std::move(files)) {}

    // `pcm`: 16-bit little-endian mono samples at 16 kHz, the whole recording.
    void hold(const QString& path, QByteArray pcm);
    bool holds(const QString& path) const;
    qsizetype count() const;
    // The recording is not wanted any more (discarded, deleted, wiped).
    void forget(const QString& path);
    void forgetAll();
    // Writes every recording held to its path, replacing what an earlier attempt left there;
    // those written whole are let go. Answers the paths written. Recording-file queue.
    QStringList writeHeld();
    // Writes every recording still held into `folder` under its own file name instead, for those
    // whose own folder has no room; those written whole there are let go. Answers the new path of
    // each, by its old one. Recording-file queue.
    std::map<QString, QString> writeHeldInto(const QString& folder);

private:
    bool write(const QString& path, const QByteArray& pcm) const;

    std::shared_ptr<AudioFiles> files_;
    mutable std::mutex lock_;
    std::map<QString, QByteArray> held_;
};

} // namespace zv
