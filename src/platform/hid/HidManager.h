#pragma once
// USB HID devices as dictation drivers need them: a manager that matches devices by vendor,
// product and usage, reports arrivals, removals and input reports on one serial queue, and writes
// output reports.
//
// Input reports arrive as the device sends them: for a device with numbered reports the first
// byte is the report ID and `reportId` repeats it; otherwise `reportId` is 0. Output reports go
// out with the report ID byte first (0 for a device without numbered reports).

#include "foundation/Executor.h"
#include "platform/PlatformChoice.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zv {

using HidStatus = std::int32_t;
// A manager that cannot open the HID bus at all answers this status.
inline constexpr HidStatus kHidNotPermitted = HidStatus(0xe00002e2u);
inline constexpr HidStatus kHidNoDevice = HidStatus(0xe00002c0u);

// One matching rule; an absent field matches anything.
struct HidMatch {
    std::int64_t vendorID = 0;
    std::optional<std::int64_t> productID;
    std::optional<std::int64_t> usagePage;
    std::optional<std::int64_t> usage;
    bool operator==(const HidMatch&) const = default;
};

// A connected device. Its identity is the object: the same device is the same object for as
// long as it stays connected.
class HidDevice {
public:
    virtual ~HidDevice() = default;
    virtual std::optional<std::int64_t> vendorID() const = 0;
    virtual std::optional<std::int64_t> productID() const = 0;
    virtual std::optional<QString> product() const = 0;
    // Writes one output report; answers 0 or an error status. Any thread.
    virtual HidStatus setOutputReport(std::uint8_t reportId, const QByteArray& data) = 0;
};

// What a manager reports to the one who set it up: arrivals, departures and input reports.
class HidManagerClient {
public:
    virtual ~HidManagerClient() = default;
    virtual void hidDeviceMatched(std::shared_ptr<HidDevice> device) = 0;
    virtual void hidDeviceRemoved(std::shared_ptr<HidDevice> device) = 0;
    virtual void hidInputReport(std::shared_ptr<HidDevice> device, std::uint8_t reportId,
                                QByteArray report) = 0;
};

class HidManager {
public:
    virtual ~HidManager() = default;

    // Set up once, in this order, before open(). The client hears only on `queue`; the manager
    // keeps it until the last report is delivered.
    virtual void setDeviceMatching(std::vector<HidMatch> matching) = 0;
    virtual void setClient(std::shared_ptr<HidManagerClient> client) = 0;
    virtual void setQueue(std::shared_ptr<Executor> queue) = 0;
    // 0 or an error status. A manager that failed to open still accepts activate().
    virtual HidStatus open() = 0;
    // Begins matching: devices already connected are reported first, then arrivals.
    virtual void activate() = 0;
    // Ends every report: none is posted once this returns. The destructor does it too.
    virtual void close() = 0;
};

class HidSystem {
public:
    virtual ~HidSystem() = default;
    virtual std::unique_ptr<HidManager> makeManager() = 0;
};

std::shared_ptr<HidSystem> makeHidSystem(PlatformChoice choice);

// True when a device answers one of the rules.
bool hidMatches(const std::vector<HidMatch>& matching, std::int64_t vendorID, std::int64_t productID,
                std::int64_t usagePage, std::int64_t usage);

} // namespace zv
