#pragma once
// What the hotkey monitor asks of and tells the rest of the system: whether a key event carrying
// our marker really is one this process injected, and the telemetry its keys produce.

#include "diagnostics/TelemetryEvent.h"
#include "platform/eventtap/EventTap.h"

namespace zv {

class HotkeyMonitorPeer {
public:
    virtual ~HotkeyMonitorPeer() = default;
    // Asked on the tap thread, for events that carry our own marker only.
    virtual bool isOwnInjection(const TapEvent& event) const = 0;
    virtual void telemetry(const TelemetryEvent& event) = 0;
};

// Whether a tap event was posted by this process's own key injection (its marker, pid and source).
bool isOwnInjectedKey(const TapEvent& event);

// The system's answers: this process's own key posts, and the process-wide device telemetry.
class SystemHotkeyPeer final : public HotkeyMonitorPeer {
public:
    bool isOwnInjection(const TapEvent& event) const override;
    void telemetry(const TelemetryEvent& event) override;
};

} // namespace zv
