#include "platform/eventtap/EventTap.h"

#include "platform/eventtap/UnavailableEventTap.h"
#include "platform/eventtap/sim/SimEventTap.h"

namespace zv {

std::shared_ptr<EventTap> makeEventTap(PlatformChoice choice) {
    switch (choice) {
    case PlatformChoice::Sim:
        return std::make_shared<sim::SimEventTap>();
    case PlatformChoice::Unavailable:
    case PlatformChoice::Real:
        break;
    }
    return std::make_shared<UnavailableEventTap>();
}

} // namespace zv
