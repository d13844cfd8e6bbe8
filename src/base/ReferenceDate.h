#pragma once
// "Seconds since 2001-01-01T00:00:00Z": the reference-date form in which the system stores
// points in time (defaults, JSON records, the companion's time stamps), and the range into which
// every number or date from outside is converted.

#include "base/Clock.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace zv {

// 2001-01-01T00:00:00Z in seconds since the Unix epoch.
inline constexpr std::int64_t kReferenceDateUnixSeconds = 978307200;

// Points in time from outside (files, the service, peers) are held within 1950-01-01 and
// 2200-01-01 UTC. A WallTime counts nanoseconds in 64 bits, about 292 years either side of 1970:
// within these bounds the difference of any two points fits ("now - observedAt", "deadline -
// now"), and adding a few decades to one still does. A date beyond a bound means "before or after
// anything we will see", which the bound still says.
inline constexpr std::int64_t kEarliestUnixSeconds = -631'152'000; // 1950-01-01T00:00:00Z
inline constexpr std::int64_t kLatestUnixSeconds = 7'258'118'400;  // 2200-01-01T00:00:00Z
static_assert(std::chrono::sys_days(std::chrono::year(1950) / 1 / 1).time_since_epoch() ==
              std::chrono::seconds(kEarliestUnixSeconds));
static_assert(std::chrono::sys_days(std::chrono::year(2200) / 1 / 1).time_since_epoch() ==
              std::chrono::seconds(kLatestUnixSeconds));
inline constexpr WallTime kEarliestWallTime{std::chrono::seconds(kEarliestUnixSeconds)};
inline constexpr WallTime kLatestWallTime{std::chrono::seconds(kLatestUnixSeconds)};
// The span itself is computed in nanoseconds at compile time: an overflow would not build.
static_assert(kLatestWallTime - kEarliestWallTime == std::chrono::days(91'311));

// Whole seconds since the Unix epoch plus a fraction, clamped into the range above. Callers
// compute the seconds in 64-bit seconds (a calendar date of any four-digit year fits there) and
// convert only through this.
inline WallTime wallTimeFromUnixSeconds(std::chrono::seconds whole, std::chrono::nanoseconds fraction = {}) {
    using namespace std::chrono;
    const auto lo = seconds(kEarliestUnixSeconds);
    const auto hi = seconds(kLatestUnixSeconds);
    if (whole < lo)
        return kEarliestWallTime;
    if (whole >= hi)
        return kLatestWallTime;
    // Under a day of fraction either way, so this cannot leave the representable range.
    fraction = std::clamp<nanoseconds>(fraction, -hours(24), hours(24));
    return std::clamp(WallTime(duration_cast<WallTime::duration>(whole + fraction)), kEarliestWallTime,
                      kLatestWallTime);
}

// Milliseconds since the Unix epoch (a QDateTime's count), clamped into the range above. A stored
// calendar date of any four-digit year fits the milliseconds; only the nanoseconds of a WallTime
// would overflow.
inline WallTime wallTimeFromUnixMilliseconds(std::int64_t milliseconds) {
    using namespace std::chrono;
    if (milliseconds < kEarliestUnixSeconds * 1000)
        return kEarliestWallTime;
    if (milliseconds >= kLatestUnixSeconds * 1000)
        return kLatestWallTime;
    const auto ms = std::chrono::milliseconds(milliseconds);
    const auto whole = floor<seconds>(ms);
    return wallTimeFromUnixSeconds(whole, ms - whole);
}

// Whole seconds and the fraction are converted apart: a nanosecond count since 1970 does not fit a
// double's mantissa, and converting it whole would turn .25 s into .2499998 s.
// The reference date is subtracted in whole seconds, so no point in time overflows on the way.
inline double secondsSinceReferenceDate(WallTime t) {
    using namespace std::chrono;
    const auto whole = floor<seconds>(t.time_since_epoch());
    const auto fraction = duration_cast<nanoseconds>(t.time_since_epoch() - whole);
    return double(whole.count() - kReferenceDateUnixSeconds) + double(fraction.count()) / 1e9;
}

// Any double, including values far outside the range (a damaged file), is clamped into it; NaN
// reads as the reference date.
inline WallTime wallTimeFromReferenceSeconds(double referenceSeconds) {
    using namespace std::chrono;
    if (std::isnan(referenceSeconds))
        referenceSeconds = 0;
    const double lo = double(kEarliestUnixSeconds - kReferenceDateUnixSeconds);
    const double hi = double(kLatestUnixSeconds - kReferenceDateUnixSeconds);
    referenceSeconds = std::clamp(referenceSeconds, lo, hi);
    const double whole = std::floor(referenceSeconds);
    const auto fraction = nanoseconds(std::llround((referenceSeconds - whole) * 1e9));
    return wallTimeFromUnixSeconds(seconds(kReferenceDateUnixSeconds + static_cast<std::int64_t>(whole)),
                                   fraction);
}

} // namespace zv
