#include "platform/appearance/DesktopAppearance.h"

#include "platform/appearance/UnavailableDesktopAppearance.h"
#include "platform/appearance/linux/PortalDesktopAppearance.h"
#include "platform/appearance/sim/SimDesktopAppearance.h"

namespace zv {

std::optional<DesktopColorScheme> desktopColorSchemeFromValue(unsigned value) {
    switch (value) {
    case 0:
        return DesktopColorScheme::noPreference;
    case 1:
        return DesktopColorScheme::preferDark;
    case 2:
        return DesktopColorScheme::preferLight;
    default:
        return std::nullopt;
    }
}

std::shared_ptr<DesktopAppearance> makeDesktopAppearance(PlatformChoice choice) {
    switch (choice) {
    case PlatformChoice::Sim:
        return std::make_shared<sim::SimDesktopAppearance>();
    case PlatformChoice::Unavailable:
        return std::make_shared<UnavailableDesktopAppearance>();
    case PlatformChoice::Real:
        break;
    }
    return std::make_shared<PortalDesktopAppearance>();
}

} // namespace zv
