#pragma once
// A WAVE copy of a dictation's raw capture (16 kHz mono 16-bit, before the speech filter), kept
// for testers in the support folder's "audio-raw". The capture thread only copies a block and
// enqueues it; opening, writing, closing and pruning the folder run on the recording-file queue,
// so the pruning before an open always ends before the first block is written. The folder keeps
// nothing older than seven days and at most 2 GiB.

#include "platform/audiofile/AudioFile.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

namespace zv {

class ApplicationPaths;
class DispatchQueue;

class SideRecording : public std::enable_shared_from_this<SideRecording> {
public:
    static constexpr std::int64_t kMaxAgeSeconds = 604800;
    static constexpr std::int64_t kMaxTotalBytes = 2147483648LL;
    static constexpr char kFolderName[] = "audio-raw";

    // None when the folder cannot be determined. `name` is used only in UUID form (the session's
    // dictation id); anything else gets the local time stamp "yyyyMMdd-HHmmssSSS" instead.
    static std::shared_ptr<SideRecording> create(std::shared_ptr<DispatchQueue> ioQueue,
                                                 std::shared_ptr<AudioFiles> files,
                                                 const ApplicationPaths& paths,
                                                 const std::optional<QString>& name = std::nullopt);
    ~SideRecording();

    static AudioFileSettings wavSettings();
    // The folder, created owner-only when needed; none without a support folder.
    static std::optional<QString> directory(const ApplicationPaths& paths);
    // Enqueues pruning of the folder on `queue` when it exists; never creates it.
    static void sweep(const std::shared_ptr<DispatchQueue>& queue, const ApplicationPaths& paths);
    // Removes side recordings older than seven days, then the oldest until at most 2 GiB remain.
    static void prune(const QString& folder);

    // One block of 16-bit little-endian mono samples; any thread.
    void write(const QByteArray& bytes);
    // Writes enqueued before are completed; later ones are ignored.
    void close();

    const QString& path() const { return path_; }

private:
    struct Core;
    SideRecording(std::shared_ptr<DispatchQueue> ioQueue, QString path);

    std::shared_ptr<DispatchQueue> ioQueue_;
    std::shared_ptr<Core> core_;
    QString path_;
};

} // namespace zv
