#pragma once
// "Seconds since 2001-01-01T00:00:00Z": the reference-date form in which the system stores
// points in time (defaults, JSON records, the companion's time stamps).

#include "base/Clock.h"

namespace zv {

// 2001-01-01T00:00:00Z in seconds since the Unix epoch.
inline constexpr std::int64_t kReferenceDateUnixSeconds = 978307200;

inline double secondsSinceReferenceDate(WallTime t) {
    return std::chrono::duration<double>(t.time_since_epoch()).count() - double(kReferenceDateUnixSeconds);
}

inline WallTime wallTimeFromReferenceSeconds(double seconds) {
    return WallTime(std::chrono::duration_cast<WallTime::duration>(
        std::chrono::duration<double>(seconds + double(kReferenceDateUnixSeconds))));
}

} // namespace zv
