#include "platform/audio/AudioCapture.h"

#include "platform/audio/qt/QtAudioCapture.h"
#include "platform/audio/sim/SimAudioCapture.h"

namespace zv {

std::shared_ptr<AudioCapture> makeAudioCapture(PlatformChoice choice) {
    if (resolvePlatformChoice("AUDIOCAPTURE", choice) == PlatformChoice::Sim)
        return std::make_shared<sim::SimAudioCapture>();
    return std::make_shared<QtAudioCapture>();
}

} // namespace zv
