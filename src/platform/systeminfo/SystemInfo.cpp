#include "platform/systeminfo/SystemInfo.h"

#include "platform/systeminfo/linux/LinuxSystemInfo.h"
#include "platform/systeminfo/sim/SimSystemInfo.h"

namespace zv {

std::unique_ptr<SystemInfo> makeSystemInfo(PlatformChoice choice) {
    if (resolvePlatformChoice("SYSTEMINFO", choice) == PlatformChoice::Sim)
        return std::make_unique<sim::SimSystemInfo>();
    return std::make_unique<LinuxSystemInfo>();
}

} // namespace zv
