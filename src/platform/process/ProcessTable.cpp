#include "platform/process/ProcessTable.h"

#include "platform/accessibility/sim/SimDesktop.h"
#include "platform/process/UnavailableProcessTable.h"
#include "platform/process/linux/ProcProcessTable.h"

namespace zv {

std::shared_ptr<ProcessTable> makeProcessTable(PlatformChoice choice) {
    switch (choice) {
    case PlatformChoice::Sim:
        return std::make_shared<sim::SimDesktop>();
    case PlatformChoice::Unavailable:
        return std::make_shared<UnavailableProcessTable>();
    case PlatformChoice::Real:
        break;
    }
    return std::make_shared<ProcProcessTable>();
}

} // namespace zv
