#include "platform/hid/HidManager.h"

#include "platform/hid/UnavailableHid.h"
#include "platform/hid/linux/LinuxHid.h"
#include "platform/hid/sim/SimHid.h"

namespace zv {

bool hidMatches(const std::vector<HidMatch>& matching, std::int64_t vendorID, std::int64_t productID,
                std::int64_t usagePage, std::int64_t usage) {
    for (const HidMatch& m : matching) {
        if (m.vendorID != vendorID)
            continue;
        if (m.productID && *m.productID != productID)
            continue;
        if (m.usagePage && *m.usagePage != usagePage)
            continue;
        if (m.usage && *m.usage != usage)
            continue;
        return true;
    }
    return false;
}

std::shared_ptr<HidSystem> makeHidSystem(PlatformChoice choice) {
    switch (choice) {
    case PlatformChoice::Sim:
        return std::make_shared<sim::SimHidBus>();
    case PlatformChoice::Unavailable:
        return std::make_shared<UnavailableHidSystem>();
    case PlatformChoice::Real:
        break;
    }
    return std::make_shared<LinuxHidSystem>();
}

} // namespace zv
