#include "platform/audio/AudioPlayback.h"

#include "platform/audio/qt/QtAudioPlayback.h"
#include "platform/audio/sim/SimAudioPlayback.h"

namespace zv {

std::shared_ptr<AudioPlayback> makeAudioPlayback(PlatformChoice choice) {
    if (resolvePlatformChoice("AUDIOPLAYBACK", choice) == PlatformChoice::Sim)
        return std::make_shared<sim::SimAudioPlayback>();
    return std::make_shared<QtAudioPlayback>();
}

} // namespace zv
