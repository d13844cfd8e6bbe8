#pragma once
// Our own recording as a switch a test flips.

#include "audio/OwnMicrophoneUse.h"

namespace zv::test {

struct SwitchedMicrophoneUse final : OwnMicrophoneUse {
    bool recordsNow() const override { return recording; }
    bool recording = false;
};

} // namespace zv::test
