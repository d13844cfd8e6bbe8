#include "platform/pasteboard/Pasteboard.h"

#include "platform/pasteboard/UnavailablePasteboard.h"
#include "platform/pasteboard/qt/QtPasteboard.h"
#include "platform/pasteboard/sim/SimPasteboard.h"

namespace zv {

std::shared_ptr<Pasteboard> makePasteboard(PlatformChoice choice) {
    switch (choice) {
    case PlatformChoice::Sim:
        return std::make_shared<sim::SimPasteboard>();
    case PlatformChoice::Unavailable:
        return std::make_shared<UnavailablePasteboard>();
    case PlatformChoice::Real:
        break;
    }
    return std::make_shared<QtPasteboard>();
}

} // namespace zv
