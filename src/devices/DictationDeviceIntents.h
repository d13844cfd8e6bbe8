#pragma once
// The press logic of one dictation device: turns button edges into intents (start, end, stop,
// assistant, field steps) according to the trigger mode. One per driver, main thread.

#include "devices/DictationDevice.h"
#include "models/DictationShortcut.h"

#include <QObject>
#include <QPointer>

#include <cstdint>
#include <functional>

namespace zv {

class SettingsStore;

class DictationDeviceIntents : public QObject {
    Q_OBJECT
public:
    // Asked at every record press and release: hybrid unless told otherwise.
    TriggerMode triggerMode() const;
    // Devices use the chosen trigger mode only with the tester switch on, hybrid otherwise (and
    // once the settings are gone).
    void followTriggerMode(SettingsStore* settings);
    // Always this mode (a device without settings).
    void useTriggerMode(TriggerMode mode);

    // This device believes a dictation it started is running.
    bool recording = false;
    // Raised before every start this device asks for, and by every reset.
    std::int64_t pressGeneration = 0;
    bool held = false;
    // The next record/hold release is swallowed (an assistant request took over the dictation).
    bool releaseTakenOver = false;
    // Hybrid mode: the running dictation was started by the current press.
    bool firedOnDown = false;
    // Uptime of that press, in seconds.
    double downTimestamp = 0;
    double tapThreshold = 0.25;

    void press(DictationDeviceAction action);
    // Only record and hold react.
    void release(DictationDeviceAction action);
    // The device is gone or switched off.
    void reset();
    // A record switch moved; callers call it only on a real change.
    void setRecording(bool on);
    // What the session ending (or a refused press) clears.
    void clearPressState() {
        recording = false;
        releaseTakenOver = false;
        firedOnDown = false;
    }

Q_SIGNALS:
    void pressed();
    void released();
    void stopPressed();
    void assistantPressed();
    void nextFieldPressed();
    void previousFieldPressed();
    void anchorTogglePressed();
    void anchorFocusPressed();
    // A button of a control switched off in the settings.
    void disabledPressed(zv::DictationDeviceAction action);
    // The device went away while a dictation it started was running.
    void lostWhileRecording();

private:
    QPointer<SettingsStore> settings_;
    bool followsSettings_ = false;
    TriggerMode fixedMode_ = TriggerMode::hybrid;

    void start();
    void end();
    static double now();
};

} // namespace zv
