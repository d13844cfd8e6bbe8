#pragma once
// A key going down or up on the simulated event tap, with its modifier flags while down; the
// main queue settles afterwards, so the key monitor's answer has run.

#include "platform/eventtap/sim/SimEventTap.h"
#include "support/TestEnvironment.h"

namespace zv::test {

inline void tapKey(sim::SimEventTap& tap, std::uint16_t code, std::uint64_t flags, bool down) {
    TapEvent e;
    e.type = down ? TapEvent::Type::keyDown : TapEvent::Type::keyUp;
    e.keyCode = code;
    e.flags = down ? flags : 0;
    tap.inject(e);
    scheduler().settle();
}

} // namespace zv::test
