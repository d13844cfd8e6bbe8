#pragma once
// Audio files for tests: samples are stored exactly (32-bit float) in real files on disk, so
// existence, removal and permissions are real while the content is bit for bit what was written.
// A file becomes readable only once its writer is released (the length goes into the header
// last). Failures can be scripted: an open that fails, a disk that fills up after a
// number of frames, a read that fails part-way.

#include "platform/audiofile/AudioFile.h"

#include <map>

#include <mutex>
#include <optional>

namespace zv::sim {

class SimAudioFiles final : public AudioFiles {
public:
    std::expected<std::unique_ptr<AudioFileWriter>, AudioFileError>
    createForWriting(const QString& path, const AudioFileSettings& settings) override;
    std::expected<std::unique_ptr<AudioFileReader>, AudioFileError>
    openForReading(const QString& path) override;

    // Every following open for writing fails with `error` (none: opens succeed again).
    void setOpenFailure(std::optional<AudioFileError> error);
    // Writes fail with `error` once a writer holds `frames` frames (a full disk).
    void setWriteLimit(std::int64_t frames, AudioFileError error);
    // Reads fail with `error` once a reader has delivered `frames` frames.
    void setReadLimit(std::int64_t frames, AudioFileError error);

    int openWriters() const;
    // How many readers were opened for `path`.
    int readersOpened(const QString& path) const;
    // The settings a file was created with, if this instance created it.
    std::optional<AudioFileSettings> settingsOf(const QString& path) const;

    static constexpr char kMagic[8] = {'Z', 'V', 'S', 'I', 'M', 'A', 'U', '1'};

private:
    friend class SimAudioFileWriter;
    friend class SimAudioFileReader;

    mutable std::mutex mutex_;
    std::optional<AudioFileError> openFailure_;
    std::optional<std::pair<std::int64_t, AudioFileError>> writeLimit_;
    std::optional<std::pair<std::int64_t, AudioFileError>> readLimit_;
    std::map<QString, AudioFileSettings> created_;
    int openWriters_ = 0;
    std::map<QString, int> readersOpened_;
};

} // namespace zv::sim
