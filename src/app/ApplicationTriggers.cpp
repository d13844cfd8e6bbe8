// The triggers of a dictation: the global keys and the dictation devices hand every press to the
// dictation pipeline, which admits, starts, stops or refuses it. Each callback holds the
// controller weakly: a press after the controller went does nothing.

#include "app/Application.h"

#include "controller/DictationPipeline.h"
#include "devices/DictationDeviceController.h"
#include "fields/AppActivation.h"
#include "fields/FieldTextAccessor.h"
#include "hotkeys/GlobalHotkeyMonitor.h"
#include "platform/microphone/MicrophonePermission.h"

namespace zv {

void Application::startTriggers() {
    // The global keys reach the controller through the callbacks its configuration installs; the
    // dictation devices through the entries the bootstrap gives them when it starts their drivers.

    started(QStringLiteral("dictation triggers"), [this] {
        // The keys and devices go quiet before the controller goes.
        if (hotkeys_) {
            GlobalHotkeyMonitor* keys = hotkeys_.get();
            QObject::disconnect(keys, &GlobalHotkeyMonitor::pressed, nullptr, nullptr);
            QObject::disconnect(keys, &GlobalHotkeyMonitor::released, nullptr, nullptr);
            QObject::disconnect(keys, &GlobalHotkeyMonitor::discarded, nullptr, nullptr);
            QObject::disconnect(keys, &GlobalHotkeyMonitor::quickTriggered, nullptr, nullptr);
            QObject::disconnect(keys, &GlobalHotkeyMonitor::assistantTriggered, nullptr, nullptr);
            QObject::disconnect(keys, &GlobalHotkeyMonitor::translationTriggered, nullptr, nullptr);
            QObject::disconnect(keys, &GlobalHotkeyMonitor::translationChordBroken, nullptr, nullptr);
            QObject::disconnect(keys, &GlobalHotkeyMonitor::chordHeldReleased, nullptr, nullptr);
            QObject::disconnect(keys, &GlobalHotkeyMonitor::fieldKeyPressed, nullptr, nullptr);
        }
        if (devices_) {
            DictationDeviceController* devices = devices_.get();
            QObject::disconnect(devices, &DictationDeviceController::recordPressed, nullptr, nullptr);
            QObject::disconnect(devices, &DictationDeviceController::released, nullptr, nullptr);
            QObject::disconnect(devices, &DictationDeviceController::stopPressed, nullptr, nullptr);
            QObject::disconnect(devices, &DictationDeviceController::assistantPressed, nullptr, nullptr);
            QObject::disconnect(devices, &DictationDeviceController::nextFieldPressed, nullptr, nullptr);
            QObject::disconnect(devices, &DictationDeviceController::previousFieldPressed, nullptr, nullptr);
            QObject::disconnect(devices, &DictationDeviceController::anchorTogglePressed, nullptr, nullptr);
            QObject::disconnect(devices, &DictationDeviceController::anchorFocusPressed, nullptr, nullptr);
        }
    });
}

} // namespace zv
