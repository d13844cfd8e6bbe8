#include "base/Clock.h"

#include <time.h>

namespace zv {

namespace detail_Clock {
Duration read(clockid_t id) {
    timespec ts{};
    ::clock_gettime(id, &ts);
    return std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec);
}
} // namespace detail_Clock

Duration Clock::now(TimeBase base) const {
    switch (base) {
    case TimeBase::Uptime:
        return uptime();
    case TimeBase::Continuous:
        return continuous();
    case TimeBase::Wall:
        return wall().time_since_epoch();
    }
    return uptime();
}

Duration SystemClock::uptime() const {
    return detail_Clock::read(CLOCK_MONOTONIC);
}
Duration SystemClock::continuous() const {
    return detail_Clock::read(CLOCK_BOOTTIME);
}
WallTime SystemClock::wall() const {
    timespec ts{};
    ::clock_gettime(CLOCK_REALTIME, &ts);
    return WallTime(std::chrono::duration_cast<WallTime::duration>(std::chrono::seconds(ts.tv_sec) +
                                                                   std::chrono::nanoseconds(ts.tv_nsec)));
}

const SystemClock& SystemClock::instance() {
    // Never destroyed: the timer thread and other threads read it until the process is gone,
    // also while the statics are destroyed at exit.
    static const SystemClock* const clock = new SystemClock;
    return *clock;
}

} // namespace zv
