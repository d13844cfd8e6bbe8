#include "platform/updates/SoftwareUpdate.h"

#include "platform/updates/UnavailableSoftwareUpdater.h"
#include "platform/updates/linux/FeedSoftwareUpdater.h"
#include "platform/updates/sim/SimSoftwareUpdater.h"

namespace zv {

std::unique_ptr<SoftwareUpdater> makeSoftwareUpdater(PlatformChoice choice) {
    switch (choice) {
    case PlatformChoice::Sim:
        return std::make_unique<sim::SimSoftwareUpdater>();
    case PlatformChoice::Unavailable:
        return std::make_unique<UnavailableSoftwareUpdater>();
    case PlatformChoice::Real:
        break;
    }
    return std::make_unique<FeedSoftwareUpdater>();
}

} // namespace zv
