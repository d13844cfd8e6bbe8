#pragma once
// The one object through which the rest of the system meets dictation devices: it owns the
// drivers (handheld microphones, PowerMic III, foot controls), binds them to the settings and the
// dictation's phase, announces their intents as signals (which the application object connects
// to the dictation pipeline), merges their state for the views and records device
// telemetry: connections, presses, refused presses, mode problems and devices lost mid-recording.
// Main thread.

#include "devices/DictationDevice.h"
#include "diagnostics/TelemetryEvent.h"
#include "platform/hid/HidManager.h"

#include <QObject>

#include <functional>
#include <map>
#include <set>
#include <vector>

namespace zv {

class DeviceTelemetry;

class DictationDeviceController final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isConnected READ isConnected NOTIFY isConnectedChanged)
    Q_PROPERTY(std::optional<QString> modelLabel READ modelLabel NOTIFY modelLabelChanged)
    Q_PROPERTY(bool eventModeProblem READ eventModeProblem NOTIFY eventModeProblemChanged)
    Q_PROPERTY(qint64 recordPressCount READ recordPressCount NOTIFY recordPressCountChanged)
public:
    using Rejection = TelemetryEvent::DeviceRejection;
    // Called with a reason when the press was refused, without one when it was used otherwise.
    using PressCompletion = std::function<void(std::optional<Rejection>)>;
    using RejectCompletion = std::function<void(Rejection)>;

    // The handheld microphone driver, then the PowerMic III and the foot controls.
    DictationDeviceController(std::shared_ptr<HidSystem> hid, std::shared_ptr<DeviceTelemetry> telemetry);
    // Any drivers, in order (tests).
    DictationDeviceController(std::vector<std::shared_ptr<DictationDeviceDriver>> drivers,
                              std::shared_ptr<DeviceTelemetry> telemetry);
    ~DictationDeviceController() override;

    bool isConnected() const { return isConnected_; }
    const std::optional<QString>& modelLabel() const { return modelLabel_; }
    bool eventModeProblem() const { return eventModeProblem_; }
    qint64 recordPressCount() const { return recordPressCount_; }

    // Once; later calls do nothing.
    void bind(SettingsStore* settings, std::shared_ptr<DictationPhaseFeed> session);
    // Starts every driver in order and counts each driver whose HID manager failed to open.
    void startDrivers();
    void lightsOff();
    // An assistant request took over the running dictation: the devices holding it swallow their release.
    void releaseTakenOverByAssistant();

    std::vector<DictationDeviceProduct> connectedProducts() const;
    std::vector<DictationDeviceProduct> connectedMicrophoneProducts() const;
    const std::vector<std::shared_ptr<DictationDeviceDriver>>& drivers() const { return drivers_; }

    // Merges the drivers' state (runs one main-queue turn after a driver changed).
    void refreshState();

Q_SIGNALS:
    void isConnectedChanged();
    void modelLabelChanged();
    void eventModeProblemChanged();
    void recordPressCountChanged();
    // The list of connected products changed (a device came or went, or reported its product).
    void connectedProductsChanged();
    // A device's record or hold button ended its dictation.
    void released();
    // A device's stop button.
    void stopPressed();
    // Requests that wait for the dictation's answer, passed along with them: a refusal is counted
    // against the device. Without a listener a request goes unanswered.
    void recordPressed(std::optional<zv::DictationDeviceProduct> product,
                       zv::DictationDeviceController::PressCompletion answer);
    void assistantPressed(std::optional<zv::DictationDeviceProduct> product,
                          zv::DictationDeviceController::RejectCompletion answer);
    void nextFieldPressed(zv::DictationDeviceController::RejectCompletion answer);
    void previousFieldPressed(zv::DictationDeviceController::RejectCompletion answer);
    void anchorTogglePressed(zv::DictationDeviceController::RejectCompletion answer);
    void anchorFocusPressed(zv::DictationDeviceController::RejectCompletion answer);

private:
    void wire(const std::shared_ptr<DictationDeviceDriver>& driver);
    void reportRejection(const DictationDeviceDriver* driver, TelemetryEvent::DeviceAction action,
                         Rejection why);

    std::vector<std::shared_ptr<DictationDeviceDriver>> drivers_;
    std::shared_ptr<DeviceTelemetry> telemetry_;
    bool bound_ = false;
    bool isConnected_ = false;
    std::optional<QString> modelLabel_;
    bool eventModeProblem_ = false;
    qint64 recordPressCount_ = 0;
    std::vector<DictationDeviceProduct> lastProducts_;
    std::map<const DictationDeviceDriver*, DictationDeviceClass> connectedClass_;
    std::set<const DictationDeviceDriver*> connectedNow_;
    std::set<const DictationDeviceDriver*> modeProblemReported_;
};

TelemetryEvent::DeviceClass telemetryClass(DictationDeviceClass c);
TelemetryEvent::DeviceAction telemetryAction(DictationDeviceAction action);

} // namespace zv
