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

} // namespace zv
