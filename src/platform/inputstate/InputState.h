#pragma once
// The state of the user's own input devices: how many keys and mouse buttons went down since
// the process started, the modifiers held now, and whether secure input is on (a password
// field has the focus). Callable from any thread.

#include "platform/PlatformChoice.h"

#include <cstdint>
#include <memory>

namespace zv {

namespace modifier {
inline constexpr std::uint32_t kShift = 0x20000;
inline constexpr std::uint32_t kControl = 0x40000;
inline constexpr std::uint32_t kOption = 0x80000;
inline constexpr std::uint32_t kCommand = 0x100000;
inline constexpr std::uint32_t kFn = 0x800000;
} // namespace modifier

class Accessibility;

class InputState {
public:
    virtual ~InputState() = default;
    virtual std::uint64_t keyDownCount() = 0;
    // Left, right and other buttons together; wraps at 32 bits.
    virtual std::uint32_t mouseDownCount() = 0;
    // The modifier masks above.
    virtual std::uint32_t modifierFlags() = 0;
    virtual bool isSecureEventInputEnabled() = 0;
};

// Real: XInput2 raw events and XKB on X11; secure input asks `accessibility` for the focus.
std::shared_ptr<InputState> makeInputState(PlatformChoice choice,
                                           std::shared_ptr<Accessibility> accessibility);

} // namespace zv
