#include "platform/audio/AudioCapture.h"

#include "platform/audio/UnavailableAudioCapture.h"
#include "platform/audio/qt/QtAudioCapture.h"
#include "platform/audio/sim/SimAudioCapture.h"

namespace zv {

std::shared_ptr<AudioCapture> makeAudioCapture(PlatformChoice choice) {
    switch (choice) {
    case PlatformChoice::Sim:
        return std::make_shared<sim::SimAudioCapture>();
    case PlatformChoice::Unavailable:
        return std::make_shared<UnavailableAudioCapture>();
    case PlatformChoice::Real:
        break;
    }
    return std::make_shared<QtAudioCapture>();
}

} // namespace zv
