#include "platform/activation/Activation.h"

#include "platform/activation/UnavailableActivation.h"
#include "platform/activation/qt/QtActivation.h"
#include "platform/activation/sim/SimActivation.h"

namespace zv {

std::unique_ptr<Activation> makeActivation(PlatformChoice choice) {
    switch (choice) {
    case PlatformChoice::Sim:
        return std::make_unique<sim::SimActivation>();
    case PlatformChoice::Unavailable:
        return std::make_unique<UnavailableActivation>();
    case PlatformChoice::Real:
        break;
    }
    return std::make_unique<QtActivation>();
}

} // namespace zv
