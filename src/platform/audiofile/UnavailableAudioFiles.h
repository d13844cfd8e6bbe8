#pragma once
// A machine without the audio codecs: no recording can be written or read.

#include "platform/audiofile/AudioFile.h"

#include <cerrno>

namespace zv {

class UnavailableAudioFiles final : public AudioFiles {
public:
    std::expected<std::unique_ptr<AudioFileWriter>, AudioFileError>
    createForWriting(const QString&, const AudioFileSettings&) override {
        return std::unexpected(refusal());
    }
    std::expected<std::unique_ptr<AudioFileReader>, AudioFileError> openForReading(const QString&) override {
        return std::unexpected(refusal());
    }

private:
    static AudioFileError refusal() { return {-ENOSYS, QStringLiteral("Audiodateien sind nicht verfügbar")}; }
};

} // namespace zv
