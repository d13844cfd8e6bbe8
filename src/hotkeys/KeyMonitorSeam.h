#pragma once
// What a dictation asks of the hotkey monitor: the Return hold around a delivery and the main
// thread's heartbeat.

#include <QString>
#include <cstdint>

namespace zv {

// The hotkey monitor's side of the Return hold: arm (generation, pid, limit in uptime seconds),
// end (generation, reason, release) and the main thread's heartbeat.
class KeyMonitorSeam {
public:
    virtual ~KeyMonitorSeam() = default;
    virtual void armReturnHold(std::int64_t generation, std::int32_t pid, double limit) = 0;
    virtual void endReturnHold(std::int64_t generation, const QString& reason, bool release) = 0;
    virtual void writeMainBeat(double uptime) = 0;
};

} // namespace zv
