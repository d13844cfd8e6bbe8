#pragma once
// "Seconds since 2001-01-01T00:00:00Z": the reference-date form in which the system stores
// points in time (defaults, JSON records, the companion's time stamps).

#include "base/Clock.h"

#include <cmath>

namespace zv {

// 2001-01-01T00:00:00Z in seconds since the Unix epoch.
inline constexpr std::int64_t kReferenceDateUnixSeconds = 978307200;

// Whole seconds and the fraction are converted apart: a nanosecond count since 1970 does not fit a
// double's mantissa, and converting it whole would turn .25 s into .2499998 s.
inline double secondsSinceReferenceDate(WallTime t) {
    using namespace std::chrono;
    const auto since = t.time_since_epoch() - seconds(kReferenceDateUnixSeconds);
    const auto whole = floor<seconds>(since);
    return double(whole.count()) + double(duration_cast<nanoseconds>(since - whole).count()) / 1e9;
}

inline WallTime wallTimeFromReferenceSeconds(double referenceSeconds) {
    using namespace std::chrono;
    const double whole = std::floor(referenceSeconds);
    const auto fraction = nanoseconds(std::llround((referenceSeconds - whole) * 1e9));
    return WallTime(duration_cast<WallTime::duration>(
        seconds(kReferenceDateUnixSeconds + static_cast<std::int64_t>(whole)) + fraction));
}

} // namespace zv
