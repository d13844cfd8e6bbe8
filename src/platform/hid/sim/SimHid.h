#pragma once
// A scripted HID bus: tests plug and unplug devices, send their input reports and read back every
// output report written to them, byte for byte as it goes out (report ID first).

#include "platform/hid/HidManager.h"

#include <mutex>

namespace zv::sim {

class SimHidBus;

class SimHidDevice final : public HidDevice {
public:
    struct Identity {
        std::int64_t vendorID = 0;
        std::int64_t productID = 0;
        std::optional<QString> product;
        std::int64_t usagePage = 0;
        std::int64_t usage = 0;
        // Properties the device does not report at all.
        bool noVendorID = false;
        bool noProductID = false;
    };
    explicit SimHidDevice(Identity identity) : identity_(std::move(identity)) {}

    std::optional<std::int64_t> vendorID() const override;
    std::optional<std::int64_t> productID() const override;
    std::optional<QString> product() const override { return identity_.product; }
    HidStatus setOutputReport(std::uint8_t reportId, const QByteArray& data) override;

    const Identity& identity() const { return identity_; }
    // Every report written so far, report ID first.
    std::vector<QByteArray> written() const;
    void clearWritten();
    // Called with each written report (report ID first) on the writing thread; a script answers
    // requests from here through SimHidBus::input.
    void setResponder(std::function<void(const QByteArray& wire)> responder);

private:
    Identity identity_;
    mutable std::mutex mutex_;
    std::vector<QByteArray> written_;
    std::function<void(const QByteArray&)> responder_;
};

class SimHidBus final : public HidSystem, public std::enable_shared_from_this<SimHidBus> {
public:
    SimHidBus();
    ~SimHidBus() override;
    std::unique_ptr<HidManager> makeManager() override;

    std::shared_ptr<SimHidDevice> plug(SimHidDevice::Identity identity);
    void unplug(const std::shared_ptr<SimHidDevice>& device);
    // An input report as the device sends it (with its ID byte first when `reportId` is not 0).
    void input(const std::shared_ptr<SimHidDevice>& device, const QByteArray& report,
               std::uint8_t reportId = 0);
    // What open() answers for managers opened from now on.
    void setOpenStatus(HidStatus status);
    // Managers that are listening for devices now.
    std::size_t activeManagers() const;

    struct Shared;

private:
    std::shared_ptr<Shared> d;
};

} // namespace zv::sim
