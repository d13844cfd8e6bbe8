#pragma once

#include "platform/lid/LidSensor.h"

namespace zv {

// A machine whose lid state cannot be read.
class UnavailableLidSensor final : public LidSensor {
public:
    std::optional<bool> isLidOpen() const override { return std::nullopt; }
};

} // namespace zv
