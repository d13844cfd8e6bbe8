#include "platform/microphone/MicrophonePermission.h"

#include "platform/microphone/UnavailableMicrophonePermission.h"
#include "platform/microphone/linux/LinuxMicrophonePermission.h"
#include "platform/microphone/sim/SimMicrophonePermission.h"

namespace zv {

std::shared_ptr<MicrophonePermission> makeMicrophonePermission(PlatformChoice choice) {
    switch (choice) {
    case PlatformChoice::Sim:
        return std::make_shared<sim::SimMicrophonePermission>();
    case PlatformChoice::Unavailable:
        return std::make_shared<UnavailableMicrophonePermission>();
    case PlatformChoice::Real:
        break;
    }
    return std::make_shared<LinuxMicrophonePermission>();
}

} // namespace zv
