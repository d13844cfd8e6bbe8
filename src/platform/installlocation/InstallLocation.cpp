#include "platform/installlocation/InstallLocation.h"

#include "platform/installlocation/UnavailableInstallLocation.h"
#include "platform/installlocation/linux/LinuxInstallLocation.h"
#include "platform/installlocation/sim/SimInstallLocation.h"

namespace zv {

std::unique_ptr<InstallLocation> makeInstallLocation(PlatformChoice choice, QStringList applicationsFolders) {
    switch (choice) {
    case PlatformChoice::Sim:
        return std::make_unique<sim::SimInstallLocation>();
    case PlatformChoice::Unavailable:
        return std::make_unique<UnavailableInstallLocation>();
    case PlatformChoice::Real:
        break;
    }
    return std::make_unique<LinuxInstallLocation>(std::move(applicationsFolders));
}

} // namespace zv
