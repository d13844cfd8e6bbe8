#include "platform/notifications/Notifications.h"

#include "platform/notifications/UnavailableNotifications.h"
#include "platform/notifications/linux/FreedesktopNotifications.h"
#include "platform/notifications/sim/SimNotifications.h"

namespace zv {

std::shared_ptr<Notifications> makeNotifications(PlatformChoice choice) {
    switch (choice) {
    case PlatformChoice::Sim:
        return std::make_shared<sim::SimNotifications>();
    case PlatformChoice::Unavailable:
        return std::make_shared<UnavailableNotifications>();
    case PlatformChoice::Real:
        break;
    }
    return std::make_shared<FreedesktopNotifications>(QDBusConnection::sessionBus());
}

} // namespace zv
