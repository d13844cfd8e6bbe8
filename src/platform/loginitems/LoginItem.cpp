#include "platform/loginitems/LoginItem.h"

#include "platform/loginitems/linux/AutostartLoginItem.h"
#include "platform/loginitems/sim/SimLoginItem.h"

namespace zv {

std::unique_ptr<LoginItem> makeLoginItem(PlatformChoice choice) {
    if (resolvePlatformChoice("LOGINITEMS", choice) == PlatformChoice::Sim)
        return std::make_unique<sim::SimLoginItem>();
    return std::make_unique<AutostartLoginItem>();
}

} // namespace zv
