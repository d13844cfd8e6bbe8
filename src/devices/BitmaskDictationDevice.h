#pragma once
// Driver of dictation devices that report their buttons as a plain bit mask at a fixed place of
// every input report and need no handshake (the PowerMic III microphone, the foot controls). What
// differs between them is a Profile. One device per driver: the first matching device wins.
// HID work runs on the driver's own queue; every hop to the main thread carries the generation of
// the device it belongs to and is dropped when that device is no longer the active one.

#include "devices/DictationDevice.h"
#include "devices/DictationDeviceIntents.h"
#include "platform/hid/HidManager.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QUuid>

#include <vector>

namespace zv {

class DispatchQueue;

class BitmaskDictationDevice final : public DictationDeviceDriver,
                                     public std::enable_shared_from_this<BitmaskDictationDevice> {
    Q_OBJECT
public:
    struct Model {
        std::int64_t productID = 0;
        QString label;
    };
    struct Bit {
        std::uint16_t bit = 0;
        DictationDeviceAction action = DictationDeviceAction::record;
    };
    struct Profile {
        QString name;
        std::int64_t vendorID = 0;
        std::vector<Model> models; // never empty
        std::int64_t usagePage = 0;
        std::int64_t usage = 0;
        std::int64_t maskOffset = 0;
        std::int64_t maskBytes = 1; // 2: 16-bit little-endian, otherwise one byte
        std::vector<Bit> actions;   // in the order bits are handled
        bool hasLed = false;
        bool hasMicrophone = false;
        DictationDeviceClass deviceClass = DictationDeviceClass::foot;
        const QLoggingCategory& (*category)() = nullptr;
    };
    static Profile powerMicIII();
    static Profile footControl();

    static std::shared_ptr<BitmaskDictationDevice> create(Profile profile, std::shared_ptr<HidSystem> hid);
    ~BitmaskDictationDevice() override;

    DictationDeviceIntents& intents() override { return intents_; }
    bool isConnected() const override { return isConnected_; }
    std::optional<QString> modelLabel() const override { return modelLabel_; }
    bool eventModeProblem() const override { return false; }
    std::optional<DictationDeviceProduct> connectedProduct() const override { return connectedProduct_; }
    bool hidOpenFailed() const override { return hidOpenFailed_; }
    void bind(SettingsStore* settings, std::shared_ptr<DictationPhaseFeed> session) override;
    void start() override;
    void lightsOff() override;

    const Profile& profile() const { return profile_; }
    QString queueLabel() const;

    struct HidSide;
    class HidReports;

private:
    BitmaskDictationDevice(Profile profile, std::shared_ptr<HidSystem> hid);

    void connected(QUuid generation, std::int64_t productID, std::optional<QString> productName);
    void disconnected(QUuid generation);
    void decode(const QByteArray& report);
    void phaseChanged(DictationPhaseFeed::Phase phase);
    void setLed(std::uint8_t value);
    bool controlOff() const;
    DictationPhaseFeed::Phase currentPhase() const;
    const QLoggingCategory& log() const;

    Profile profile_;
    std::shared_ptr<HidSystem> hid_;
    DictationDeviceIntents intents_;
    bool isConnected_ = false;
    std::optional<QString> modelLabel_;
    std::optional<DictationDeviceProduct> connectedProduct_;
    bool hidOpenFailed_ = false;
    std::shared_ptr<HidManager> manager_;
    std::shared_ptr<HidSide> side_;
    std::optional<QUuid> activeGeneration_;
    bool bound_ = false;
    QPointer<SettingsStore> settings_;
    std::weak_ptr<DictationPhaseFeed> dictation_;
    std::uint16_t lastMask_ = 0;
    std::optional<std::uint8_t> lastLedState_;
};

} // namespace zv
