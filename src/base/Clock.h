#pragma once
// The three time bases the system uses, behind one interface so tests can move time by hand.

#include <chrono>

namespace zv {

using Duration = std::chrono::nanoseconds;
using WallTime = std::chrono::system_clock::time_point;

enum class TimeBase {
    Uptime,     // monotonic, stops while the machine sleeps
    Continuous, // monotonic, counts through sleep; shared with the companion
    Wall,       // calendar time
};

struct Clock {
    virtual ~Clock() = default;
    virtual Duration uptime() const = 0;     // CLOCK_MONOTONIC
    virtual Duration continuous() const = 0; // CLOCK_BOOTTIME
    virtual WallTime wall() const = 0;

    Duration now(TimeBase base) const;
};

// The machine's clocks.
class SystemClock final : public Clock {
public:
    Duration uptime() const override;
    Duration continuous() const override;
    WallTime wall() const override;

    static const SystemClock& instance();
};

// Seconds as a double, the form the system stores durations and reference times in.
inline double toSeconds(Duration d) {
    return std::chrono::duration<double>(d).count();
}
// Saturates at about ±146 years (NaN gives zero): a number from outside must not overflow the
// nanosecond count, and a delay that long still means "never" to whoever waits on it.
inline Duration fromSeconds(double s) {
    constexpr double kLimit = 4.6e9;
    if (!(s == s))
        return Duration::zero();
    s = s < -kLimit ? -kLimit : (s > kLimit ? kLimit : s);
    return std::chrono::duration_cast<Duration>(std::chrono::duration<double>(s));
}

} // namespace zv
