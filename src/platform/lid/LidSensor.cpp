#include "platform/lid/LidSensor.h"

#include "platform/lid/UnavailableLidSensor.h"
#include "platform/lid/linux/AcpiLidSensor.h"
#include "platform/lid/sim/SimLidSensor.h"

namespace zv {

std::shared_ptr<LidSensor> makeLidSensor(PlatformChoice choice) {
    switch (choice) {
    case PlatformChoice::Sim:
        return std::make_shared<sim::SimLidSensor>();
    case PlatformChoice::Unavailable:
        return std::make_shared<UnavailableLidSensor>();
    case PlatformChoice::Real:
        break;
    }
    return std::make_shared<AcpiLidSensor>();
}

} // namespace zv
