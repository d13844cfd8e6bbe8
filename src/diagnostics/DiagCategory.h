#pragma once
// The category of a diagnostic line. The case order fixes the number telemetry rows store
// (index + 1); the case name is the first word after the time stamp.

#include <cstdint>

namespace zv {

enum class DiagCategory : std::uint8_t { audio, stream, auth, insert, app, milestone, dictation };

} // namespace zv
