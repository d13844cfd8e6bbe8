// Dictation devices: the device controller with its three drivers, bound to the settings and to
// the dictation's phase, on the platform's HID bus.

#include "app/Application.h"
#include "devices/DictationDeviceController.h"
#include "devices/DictationPhaseFeed.h"
#include "diagnostics/DeviceTelemetry.h"

namespace zv {

void Application::startDevices() {
    // The dictation session assigns the phase here; devices show it and forget presses on idle.
    dictationPhase_ = std::make_shared<DictationPhaseFeed>();
    devices_ = std::make_unique<DictationDeviceController>(platform_.hid,
                                                           DeviceTelemetry::shared().shared_from_this());
    // The bootstrap gives the devices their entries into the dictation pipeline and starts
    // their drivers.
    devices_->bind(settings_.get(), dictationPhase_);
    started(QStringLiteral("dictation devices"), [this] {
        // Quitting leaves no device light on.
        devices_->lightsOff();
        devices_.reset();
        dictationPhase_.reset();
    });
}

} // namespace zv
