#include "platform/accessibility/Accessibility.h"

#include "platform/accessibility/UnavailableAccessibility.h"
#include "platform/accessibility/linux/AtspiAccessibility.h"
#include "platform/accessibility/sim/SimDesktop.h"

namespace zv {

std::optional<std::int64_t> AXValue::number() const {
    if (const auto* i = get<std::int64_t>())
        return *i;
    if (const auto* d = get<double>())
        return std::int64_t(*d);
    return std::nullopt;
}

std::shared_ptr<Accessibility> makeAccessibility(PlatformChoice choice) {
    switch (choice) {
    case PlatformChoice::Sim:
        return std::make_shared<sim::SimDesktop>();
    case PlatformChoice::Unavailable:
        return std::make_shared<UnavailableAccessibility>();
    case PlatformChoice::Real:
        break;
    }
    return std::make_shared<AtspiAccessibility>();
}

} // namespace zv
