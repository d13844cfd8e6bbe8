#pragma once
// A kept recording's completeness as a test fixes it.

#include "controller/ControllerTypes.h"

namespace zv::test {

struct RecordingCompletenessFake final : RecordingCompleteness {
    explicit RecordingCompletenessFake(std::optional<bool> answer) : answer(answer) {}
    std::optional<bool> knownIncomplete() const override { return answer; }
    std::optional<bool> answer;
};

} // namespace zv::test
