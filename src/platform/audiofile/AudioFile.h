#pragma once
// Compressed and plain audio files: a writer that encodes float samples into an .m4a (AAC) or a
// 16-bit WAVE file, and a reader that decodes either back to float samples. Releasing a writer
// finalises its file (the container's index is written), so a writer must be dropped on the
// queue that owns the file's other work. An .m4a goes to disk in fragments of about a second:
// one whose writer never finished reads back as far as its last whole fragment.

#include "platform/PlatformChoice.h"

#include <QString>

#include <cstdint>
#include <expected>
#include <memory>

namespace zv {

enum class AudioFileType {
    M4aAac,  // MPEG-4 audio, AAC
    WavPcm16 // RIFF WAVE, 16-bit little-endian integer samples
};

struct AudioFileSettings {
    AudioFileType type = AudioFileType::M4aAac;
    int sampleRate = 16000;
    int channels = 1;
    int bitRate = 32000; // AAC only

    bool operator==(const AudioFileSettings&) const = default;
};

// A failure with a numeric code (a negative errno-style number) and a readable description.
struct AudioFileError {
    int code = 0;
    QString description;

    bool operator==(const AudioFileError&) const = default;
};

// The processing format: float samples, interleaved when there is more than one channel.
struct AudioFileFormat {
    double sampleRate = 0;
    int channels = 0;

    bool operator==(const AudioFileFormat&) const = default;
};

class AudioFileWriter {
public:
    // Finalises and closes the file.
    virtual ~AudioFileWriter() = default;
    virtual AudioFileFormat processingFormat() const = 0;
    // Appends `frames` frames of interleaved float samples in [-1, 1].
    virtual std::expected<void, AudioFileError> write(const float* samples, std::int64_t frames) = 0;
};

class AudioFileReader {
public:
    virtual ~AudioFileReader() = default;
    virtual AudioFileFormat processingFormat() const = 0;
    // Length in frames at the processing sample rate.
    virtual std::int64_t length() const = 0;
    // Reads up to `maxFrames` interleaved frames from the current position; 0 at the end.
    virtual std::expected<std::int64_t, AudioFileError> read(float* samples, std::int64_t maxFrames) = 0;
    // Moves the read position to `frame` (clamped to the length).
    virtual std::expected<void, AudioFileError> seek(std::int64_t frame) = 0;
    virtual std::int64_t position() const = 0;
};

class AudioFiles {
public:
    virtual ~AudioFiles() = default;
    // Creates (or replaces) `path` owner-only and opens it for writing.
    virtual std::expected<std::unique_ptr<AudioFileWriter>, AudioFileError>
    createForWriting(const QString& path, const AudioFileSettings& settings) = 0;
    virtual std::expected<std::unique_ptr<AudioFileReader>, AudioFileError>
    openForReading(const QString& path) = 0;
};

std::shared_ptr<AudioFiles> makeAudioFiles(PlatformChoice choice);

// What a recording holds without decoding it: its length in frames and its sample rate. A file
// with 0 frames opens but holds no audio.
struct AudioFileProbe {
    std::int64_t frames = 0;
    double sampleRate = 0;

    bool operator==(const AudioFileProbe&) const = default;
};

std::expected<AudioFileProbe, AudioFileError> probeAudioFile(AudioFiles& files, const QString& path);

} // namespace zv
