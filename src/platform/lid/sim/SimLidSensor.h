#pragma once

#include "platform/lid/LidSensor.h"

#include <atomic>

namespace zv::sim {

// A lid that is open until a test closes it; `std::nullopt` makes it unreadable.
class SimLidSensor final : public LidSensor {
public:
    std::optional<bool> isLidOpen() const override {
        const int s = state_.load();
        return s < 0 ? std::nullopt : std::optional(s == 1);
    }
    void setLidOpen(std::optional<bool> open) { state_ = open ? (*open ? 1 : 0) : -1; }

private:
    std::atomic<int> state_{1};
};

} // namespace zv::sim
