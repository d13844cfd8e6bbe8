#pragma once
// Whether the laptop lid is open: true (open), false (closed), nothing when it cannot be told
// (no lid, or its state is unreadable).

#include "platform/PlatformChoice.h"

#include <memory>
#include <optional>

namespace zv {

class LidSensor {
public:
    virtual ~LidSensor() = default;
    virtual std::optional<bool> isLidOpen() const = 0;
};

std::shared_ptr<LidSensor> makeLidSensor(PlatformChoice choice);

} // namespace zv
