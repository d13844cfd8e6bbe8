#include "platform/speech/OnDeviceRecognizer.h"

#include "platform/speech/UnavailableOnDeviceRecognizer.h"
#include "platform/speech/linux/LinuxOnDeviceRecognizer.h"
#include "platform/speech/sim/SimOnDeviceRecognizer.h"

namespace zv {

std::shared_ptr<OnDeviceRecognizer> makeOnDeviceRecognizer(PlatformChoice choice) {
    switch (choice) {
    case PlatformChoice::Sim:
        return std::make_shared<sim::SimOnDeviceRecognizer>();
    case PlatformChoice::Unavailable:
        return std::make_shared<UnavailableOnDeviceRecognizer>();
    case PlatformChoice::Real:
        break;
    }
    return std::make_shared<LinuxOnDeviceRecognizer>();
}

} // namespace zv
