#include "platform/eventtap/EventTap.h"

#include "platform/eventtap/UnavailableEventTap.h"
#include "platform/eventtap/linux/X11EventTap.h"
#include "platform/eventtap/sim/SimEventTap.h"

namespace zv {

std::shared_ptr<EventTap> makeEventTap(PlatformChoice choice) {
    switch (choice) {
    case PlatformChoice::Sim:
        return std::make_shared<sim::SimEventTap>();
    case PlatformChoice::Unavailable:
        return std::make_shared<UnavailableEventTap>();
    case PlatformChoice::Real:
        break;
    }
    // Without a reachable X server the X11 tap answers untrusted, as the unavailable one does.
    return std::make_shared<X11EventTap>();
}

} // namespace zv
