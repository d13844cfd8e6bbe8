#include "hotkeys/HotkeyMonitorPeer.h"

#include "diagnostics/DeviceTelemetry.h"
#include "platform/events/KeyEvents.h"

namespace zv {

bool isOwnInjectedKey(const TapEvent& event) {
    RawKeyEvent raw;
    raw.userData = static_cast<std::uint64_t>(event.sourceUserData);
    raw.sourcePid = event.sourcePid;
    raw.sourceState = event.sourceStateId;
    return isOwnEvent(raw);
}

bool SystemHotkeyPeer::isOwnInjection(const TapEvent& event) const {
    return isOwnInjectedKey(event);
}

void SystemHotkeyPeer::telemetry(const TelemetryEvent& event) {
    DeviceTelemetry::shared().send(event);
}

} // namespace zv
