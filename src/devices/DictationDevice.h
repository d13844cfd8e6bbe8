#pragma once
// What every dictation device shares: what a button means, the device families, the connected
// product as the rest of the system sees it, and the driver interface through which the device
// controller drives any device without knowing its kind.

#include "devices/DictationPhaseFeed.h"

#include <QObject>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

namespace zv {

class DictationDeviceIntents;
class SettingsStore;

enum class DictationDeviceAction {
    record,
    hold,
    stop,
    assistant,
    nextField,
    previousField,
    anchorToggle,
    anchorFocus
};

// In the order and with the texts of the telemetry device class.
enum class DictationDeviceClass { speechmike, powermic4, powermic3, foot };
QString toRaw(DictationDeviceClass c);
std::optional<DictationDeviceClass> dictationDeviceClassFromRaw(const QString& raw);

struct DictationDeviceProduct {
    std::int64_t vendorID = 0;
    std::optional<QString> productName;
    bool hasMicrophone = false;
    DictationDeviceClass deviceClass = DictationDeviceClass::speechmike;
    bool operator==(const DictationDeviceProduct&) const = default;
};

// How the settings group products in their key reference.
enum class DictationDeviceKind { speechMike, powerMic, footSwitch };
inline constexpr std::int64_t kPowerMicVendorID = 0x0554;
inline constexpr std::int64_t kSpeechMikeVendorID = 0x0911;
DictationDeviceKind kindOf(const DictationDeviceProduct& product);

// A driver of one family of devices. Main thread; `stateChanged` fires whenever a published value
// (connection, label, mode problem, product) changed.
class DictationDeviceDriver : public QObject {
    Q_OBJECT
public:
    ~DictationDeviceDriver() override = default;

    virtual DictationDeviceIntents& intents() = 0;
    virtual bool isConnected() const = 0;
    virtual std::optional<QString> modelLabel() const = 0;
    // The connected device could not be identified or switched to the report mode it needs.
    virtual bool eventModeProblem() const = 0;
    virtual std::optional<DictationDeviceProduct> connectedProduct() const = 0;
    virtual bool hidOpenFailed() const = 0;

    // Once; later calls do nothing. Either may be null.
    virtual void bind(SettingsStore* settings, std::shared_ptr<DictationPhaseFeed> session) = 0;
    // Begins matching, once.
    virtual void start() = 0;
    // Switches the lights off before it returns (at quit).
    virtual void lightsOff() = 0;

Q_SIGNALS:
    void stateChanged();
};

} // namespace zv
