#include "hotkeys/HotkeyReturnHold.h"

#include "hotkeys/GlobalHotkeyMonitor.h"

namespace zv {

void HotkeyReturnHold::armReturnHold(std::int64_t generation, std::int32_t pid, double limit) {
    if (auto m = monitor_.lock())
        m->beginReturnHold(generation, pid, limit);
}

void HotkeyReturnHold::endReturnHold(std::int64_t generation, const QString& reason, bool release) {
    if (auto m = monitor_.lock())
        m->performOnTapThread(
            [monitor = monitor_, generation, reason, release](GlobalHotkeyMonitor::TapRun& run) {
                if (auto held = monitor.lock())
                    held->endReturnHold(run, generation, reason, release);
            });
}

void HotkeyReturnHold::writeMainBeat(double uptime) {
    if (auto m = monitor_.lock())
        m->setMainBeat(uptime);
}

} // namespace zv
