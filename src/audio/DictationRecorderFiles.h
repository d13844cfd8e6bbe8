#pragma once
// What the dictation recorder and the side recording need of the recording-file store: the name
// of its file queue, the form of a new capture file's name and the name of a recording's side file.

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

namespace zv {

class SideRecording;

// The serial queue on which every recording file is opened, written, closed and removed; the
// recording file store (history/AudioFileStore) owns the files on it and names captures with
// newCaptureURL.
inline constexpr char kAudioIoQueueLabel[] = "at.qelto.zelvan.zodi.audio-io";

// `folder`/`tempPrefix`, then "u<id>-" when `userId` is at least 1 and `omitUser` is not set,
// then a new upper-case UUID, with the extension "m4a".
QString newCaptureURL(const QString& folder, const QString& tempPrefix, std::optional<std::int64_t> userId,
                      bool omitUser = false);

// The side file of a recording: the same path with its extension replaced by "json".
QString recordingSideFile(const QString& recordingPath);

// Where a dictation's recordings go: a new temporary capture file for its speaker, and a raw side
// recording named after the dictation. Main thread.
class DictationRecordingFiles {
public:
    virtual ~DictationRecordingFiles() = default;
    // None while no store keeps captures: the dictation then runs without a recording.
    virtual std::optional<QString> newCaptureFile(std::optional<std::int64_t> userId) = 0;
    // None when no side recording can be made.
    virtual std::shared_ptr<SideRecording> newRawRecording(const std::optional<QString>& name) = 0;
};

// The recordings of a dictation that is only shown and never runs (a preview): there are none.
class NoRecordingFiles final : public DictationRecordingFiles {
public:
    std::optional<QString> newCaptureFile(std::optional<std::int64_t>) override { return std::nullopt; }
    std::shared_ptr<SideRecording> newRawRecording(const std::optional<QString>&) override { return nullptr; }
};

} // namespace zv
