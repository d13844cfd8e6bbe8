#pragma once

#include "platform/inputstate/InputState.h"

namespace zv {

// No input devices to watch: the counters never move, so callers that need to know whether
// the user acted must treat the answer as "not observed".
class UnavailableInputState final : public InputState {
public:
    std::uint64_t keyDownCount() override { return 0; }
    std::uint32_t mouseDownCount() override { return 0; }
    std::uint32_t modifierFlags() override { return 0; }
    bool isSecureEventInputEnabled() override { return false; }
};

} // namespace zv
