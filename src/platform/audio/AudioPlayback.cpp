#include "platform/audio/AudioPlayback.h"

#include "platform/audio/UnavailableAudioPlayback.h"
#include "platform/audio/qt/QtAudioPlayback.h"
#include "platform/audio/sim/SimAudioPlayback.h"

namespace zv {

std::shared_ptr<AudioPlayback> makeAudioPlayback(PlatformChoice choice) {
    switch (choice) {
    case PlatformChoice::Sim:
        return std::make_shared<sim::SimAudioPlayback>();
    case PlatformChoice::Unavailable:
        return std::make_shared<UnavailableAudioPlayback>();
    case PlatformChoice::Real:
        break;
    }
    return std::make_shared<QtAudioPlayback>();
}

} // namespace zv
