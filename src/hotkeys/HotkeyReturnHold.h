#pragma once
// The Return hold and the main thread's heartbeat on the global hotkey monitor, held weakly.

#include "hotkeys/KeyMonitorSeam.h"
#include <memory>

namespace zv {

class GlobalHotkeyMonitor;

class HotkeyReturnHold final : public KeyMonitorSeam {
public:
    explicit HotkeyReturnHold(std::weak_ptr<GlobalHotkeyMonitor> monitor) : monitor_(std::move(monitor)) {}

    void armReturnHold(std::int64_t generation, std::int32_t pid, double limit) override;
    void endReturnHold(std::int64_t generation, const QString& reason, bool release) override;
    void writeMainBeat(double uptime) override;

private:
    std::weak_ptr<GlobalHotkeyMonitor> monitor_;
};

} // namespace zv
