#pragma once
// Audio files through FFmpeg: .m4a with the native AAC encoder, WAVE as 16-bit PCM; any file
// libavformat can open is read back as float samples.

#include "platform/audiofile/AudioFile.h"

namespace zv {

class FfmpegAudioFiles final : public AudioFiles {
public:
    std::expected<std::unique_ptr<AudioFileWriter>, AudioFileError>
    createForWriting(const QString& path, const AudioFileSettings& settings) override;
    std::expected<std::unique_ptr<AudioFileReader>, AudioFileError>
    openForReading(const QString& path) override;
};

} // namespace zv
