#include "platform/statusitem/StatusItem.h"

#include "platform/statusitem/UnavailableStatusItem.h"
#include "platform/statusitem/qt/QtStatusItem.h"
#include "platform/statusitem/sim/SimStatusItem.h"

namespace zv {

std::unique_ptr<StatusItem> makeStatusItem(PlatformChoice choice) {
    switch (choice) {
    case PlatformChoice::Sim:
        return std::make_unique<sim::SimStatusItem>();
    case PlatformChoice::Unavailable:
        return std::make_unique<UnavailableStatusItem>();
    case PlatformChoice::Real:
        break;
    }
    return std::make_unique<QtStatusItem>();
}

} // namespace zv
