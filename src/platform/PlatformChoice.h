#pragma once
// Choosing a backend per platform facility.
//
// Every facility is an interface with a simulated backend (sim/, deterministic, for tests and
// demos) and, where the machine has one, a real backend (linux/ or qt/). Where neither fits, the
// facility answers the way the platform refuses. The application object asks once at start-up;
// ZV_PLATFORM=real|sim and ZV_PLATFORM_<FACILITY>=real|sim override per facility. Real is the
// default: a simulated field must never receive a real dictation.

#include <QString>

namespace zv {

enum class PlatformChoice { Real, Sim };

// The backend for `facility` (upper-case name, e.g. "SYSTEMINFO"): the per-facility variable,
// else ZV_PLATFORM, else `fallback`.
PlatformChoice resolvePlatformChoice(const char* facility, PlatformChoice fallback = PlatformChoice::Real);

} // namespace zv
