#include "platform/network/NetworkPath.h"

#include "platform/network/UnavailableNetworkPath.h"
#include "platform/network/qt/QtNetworkPath.h"
#include "platform/network/sim/SimNetworkPath.h"

namespace zv {

std::unique_ptr<NetworkPathMonitor> makeNetworkPathMonitor(PlatformChoice choice) {
    switch (choice) {
    case PlatformChoice::Sim:
        return std::make_unique<sim::SimNetworkPathMonitor>();
    case PlatformChoice::Unavailable:
        return std::make_unique<UnavailableNetworkPathMonitor>();
    case PlatformChoice::Real:
        break;
    }
    return std::make_unique<QtNetworkPathMonitor>();
}

} // namespace zv
