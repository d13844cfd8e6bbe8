#include "platform/systeminfo/SystemInfo.h"

#include "platform/systeminfo/UnavailableSystemInfo.h"
#include "platform/systeminfo/linux/LinuxSystemInfo.h"
#include "platform/systeminfo/sim/SimSystemInfo.h"

namespace zv {

std::unique_ptr<SystemInfo> makeSystemInfo(PlatformChoice choice) {
    switch (choice) {
    case PlatformChoice::Sim:
        return std::make_unique<sim::SimSystemInfo>();
    case PlatformChoice::Unavailable:
        return std::make_unique<UnavailableSystemInfo>();
    case PlatformChoice::Real:
        break;
    }
    return std::make_unique<LinuxSystemInfo>();
}

} // namespace zv
