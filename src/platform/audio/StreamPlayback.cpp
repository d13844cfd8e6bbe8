#include "platform/audio/StreamPlayback.h"

#include "platform/audio/UnavailableStreamPlayback.h"
#include "platform/audio/qt/QtStreamPlayback.h"
#include "platform/audio/sim/SimStreamPlayback.h"

namespace zv {

std::shared_ptr<StreamPlayback> makeStreamPlayback(PlatformChoice choice) {
    switch (choice) {
    case PlatformChoice::Real:
        return std::make_shared<QtStreamPlayback>();
    case PlatformChoice::Sim:
        return std::make_shared<sim::SimStreamPlayback>();
    case PlatformChoice::Unavailable:
        break;
    }
    return std::make_shared<UnavailableStreamPlayback>();
}

} // namespace zv
