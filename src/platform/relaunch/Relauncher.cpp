#include "platform/relaunch/Relauncher.h"

#include "platform/relaunch/UnavailableRelauncher.h"
#include "platform/relaunch/linux/LinuxRelauncher.h"
#include "platform/relaunch/sim/SimRelauncher.h"

namespace zv {

std::unique_ptr<Relauncher> makeRelauncher(PlatformChoice choice) {
    switch (choice) {
    case PlatformChoice::Sim:
        return std::make_unique<sim::SimRelauncher>();
    case PlatformChoice::Unavailable:
        return std::make_unique<UnavailableRelauncher>();
    case PlatformChoice::Real:
        break;
    }
    return std::make_unique<LinuxRelauncher>();
}

} // namespace zv
