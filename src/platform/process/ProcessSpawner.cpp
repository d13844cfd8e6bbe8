#include "platform/process/ProcessSpawner.h"

#include "platform/process/UnavailableProcessSpawner.h"
#include "platform/process/linux/PosixProcessSpawner.h"
#include "platform/process/sim/SimProcessSpawner.h"

namespace zv {

std::shared_ptr<ProcessSpawner> makeProcessSpawner(PlatformChoice choice) {
    switch (choice) {
    case PlatformChoice::Sim:
        return std::make_shared<sim::SimProcessSpawner>();
    case PlatformChoice::Unavailable:
        return std::make_shared<UnavailableProcessSpawner>();
    case PlatformChoice::Real:
        break;
    }
    return std::make_shared<PosixProcessSpawner>();
}

} // namespace zv
