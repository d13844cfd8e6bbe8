#include "platform/audiofile/AudioFile.h"

#include "platform/audiofile/ffmpeg/FfmpegAudioFiles.h"
#include "platform/audiofile/sim/SimAudioFiles.h"

namespace zv {

std::shared_ptr<AudioFiles> makeAudioFiles(PlatformChoice choice) {
    if (resolvePlatformChoice("AUDIOFILE", choice) == PlatformChoice::Sim)
        return std::make_shared<sim::SimAudioFiles>();
    return std::make_shared<FfmpegAudioFiles>();
}

} // namespace zv
