#include "platform/privacy/PrivacySettings.h"

#include "platform/privacy/UnavailablePrivacySettings.h"
#include "platform/privacy/linux/DesktopPrivacySettings.h"
#include "platform/privacy/sim/SimPrivacySettings.h"

namespace zv {

std::unique_ptr<PrivacySettings> makePrivacySettings(PlatformChoice choice) {
    switch (choice) {
    case PlatformChoice::Sim:
        return std::make_unique<sim::SimPrivacySettings>();
    case PlatformChoice::Unavailable:
        return std::make_unique<UnavailablePrivacySettings>();
    case PlatformChoice::Real:
        break;
    }
    return std::make_unique<DesktopPrivacySettings>();
}

} // namespace zv
