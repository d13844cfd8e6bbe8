#pragma once
// What the dictation recorder and the side recording need of the recording-file store: the name
// of its file queue, the form of a new capture file's name and the name of a recording's side file.

#include <QString>

#include <cstdint>
#include <optional>

namespace zv {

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

} // namespace zv
