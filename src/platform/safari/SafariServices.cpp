#include "platform/safari/SafariServices.h"

#include "platform/safari/UnavailableSafari.h"
#include "platform/safari/linux/LinuxSafariServices.h"
#include "platform/safari/sim/SimSafariServices.h"

namespace zv {

std::shared_ptr<SafariServices> makeSafariServices(PlatformChoice choice) {
    switch (choice) {
    case PlatformChoice::Sim:
        return std::make_shared<sim::SimSafariServices>();
    case PlatformChoice::Unavailable:
        return std::make_shared<UnavailableSafariServices>();
    case PlatformChoice::Real:
        break;
    }
    return std::make_shared<LinuxSafariServices>();
}

} // namespace zv
