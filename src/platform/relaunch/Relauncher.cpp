#include "platform/relaunch/Relauncher.h"

#include "platform/relaunch/linux/LinuxRelauncher.h"
#include "platform/relaunch/sim/SimRelauncher.h"

namespace zv {

std::unique_ptr<Relauncher> makeRelauncher(PlatformChoice choice) {
    if (resolvePlatformChoice("RELAUNCH", choice) == PlatformChoice::Sim)
        return std::make_unique<sim::SimRelauncher>();
    return std::make_unique<LinuxRelauncher>();
}

} // namespace zv
