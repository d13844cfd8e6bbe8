#include "platform/instance/Instances.h"

#include "platform/instance/UnavailableInstances.h"
#include "platform/instance/linux/LocalSocketInstances.h"
#include "platform/instance/sim/SimInstances.h"

namespace zv {

std::shared_ptr<Instances> makeInstances(PlatformChoice choice) {
    switch (choice) {
    case PlatformChoice::Sim:
        return std::make_shared<sim::SimInstances>();
    case PlatformChoice::Unavailable:
        return std::make_shared<UnavailableInstances>();
    case PlatformChoice::Real:
        break;
    }
    return std::make_shared<LocalSocketInstances>();
}

} // namespace zv
