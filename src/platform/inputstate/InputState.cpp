#include "platform/inputstate/InputState.h"

#include "platform/accessibility/sim/SimDesktop.h"
#include "platform/inputstate/UnavailableInputState.h"
#include "platform/inputstate/linux/X11InputState.h"

namespace zv {

std::shared_ptr<InputState> makeInputState(PlatformChoice choice,
                                           std::shared_ptr<Accessibility> accessibility) {
    switch (choice) {
    case PlatformChoice::Sim:
        return std::make_shared<sim::SimDesktop>();
    case PlatformChoice::Unavailable:
        return std::make_shared<UnavailableInputState>();
    case PlatformChoice::Real:
        break;
    }
    return std::make_shared<X11InputState>(std::move(accessibility));
}

} // namespace zv
