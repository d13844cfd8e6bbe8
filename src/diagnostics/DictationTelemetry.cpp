#include "diagnostics/DictationTelemetry.h"

#include "diagnostics/DeviceTelemetry.h"

namespace zv {

void DeviceDictationTelemetry::record(const TelemetryEvent& event) {
    DeviceTelemetry::shared().send(event);
}

bool DeviceDictationTelemetry::count(TelemetryCounter counter) {
    DeviceTelemetry::shared().count(counter);
    return true;
}

bool DeviceDictationTelemetry::fieldNavFailed(TelemetryEvent::FieldNavResult result,
                                              std::optional<bool> restored, bool forward, int strokes) {
    DeviceTelemetry::shared().send(
        TelemetryEvent(TelemetryEvent::FieldNavFailed{result, restored, forward, strokes}));
    return true;
}

} // namespace zv
