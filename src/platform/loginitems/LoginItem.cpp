#include "platform/loginitems/LoginItem.h"

#include "platform/loginitems/UnavailableLoginItem.h"
#include "platform/loginitems/linux/AutostartLoginItem.h"
#include "platform/loginitems/sim/SimLoginItem.h"

namespace zv {

std::unique_ptr<LoginItem> makeLoginItem(PlatformChoice choice) {
    switch (choice) {
    case PlatformChoice::Sim:
        return std::make_unique<sim::SimLoginItem>();
    case PlatformChoice::Unavailable:
        return std::make_unique<UnavailableLoginItem>();
    case PlatformChoice::Real:
        break;
    }
    return std::make_unique<AutostartLoginItem>();
}

} // namespace zv
