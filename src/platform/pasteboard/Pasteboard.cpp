#include "platform/pasteboard/Pasteboard.h"

#include "platform/pasteboard/qt/QtPasteboard.h"
#include "platform/pasteboard/sim/SimPasteboard.h"

namespace zv {

std::shared_ptr<Pasteboard> makePasteboard(PlatformChoice choice) {
    if (resolvePlatformChoice("PASTEBOARD", choice) == PlatformChoice::Sim)
        return std::make_shared<sim::SimPasteboard>();
    return std::make_shared<QtPasteboard>();
}

} // namespace zv
