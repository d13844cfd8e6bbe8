#pragma once
// A scripted HID bus: tests plug and unplug devices, send their input reports and read back every
// output report written to them, byte for byte as it goes out (report ID first).

#include "platform/hid/HidManager.h"

#include <map>
#include <memory>
#include <mutex>

namespace zv::sim {

class SimHidBus;

class SimHidDevice final : public HidDevice, public std::enable_shared_from_this<SimHidDevice> {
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
    // The device's answers to requests: a written report of two bytes (report ID, request code)
    // whose code is listed is answered at once, on the writing thread, with its input report.
    void setAnswers(std::map<std::uint8_t, QByteArray> answers);

private:
    friend class SimHidBus;
    Identity identity_;
    mutable std::mutex mutex_;
    std::vector<QByteArray> written_;
    std::map<std::uint8_t, QByteArray> answers_;
    std::weak_ptr<SimHidBus> bus_;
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
