#include "platform/audiofile/AudioFile.h"

#include "platform/audiofile/UnavailableAudioFiles.h"
#include "platform/audiofile/ffmpeg/FfmpegAudioFiles.h"
#include "platform/audiofile/sim/SimAudioFiles.h"

namespace zv {

std::shared_ptr<AudioFiles> makeAudioFiles(PlatformChoice choice) {
    switch (choice) {
    case PlatformChoice::Sim:
        return std::make_shared<sim::SimAudioFiles>();
    case PlatformChoice::Unavailable:
        return std::make_shared<UnavailableAudioFiles>();
    case PlatformChoice::Real:
        break;
    }
    return std::make_shared<FfmpegAudioFiles>();
}

std::expected<AudioFileProbe, AudioFileError> probeAudioFile(AudioFiles& files, const QString& path) {
    // The readers take the length from the container's index and decode only when it has none.
    auto reader = files.openForReading(path);
    if (!reader)
        return std::unexpected(reader.error());
    return AudioFileProbe{std::max<std::int64_t>((*reader)->length(), 0),
                          (*reader)->processingFormat().sampleRate};
}

} // namespace zv
