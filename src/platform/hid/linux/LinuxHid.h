#pragma once
// HID over the kernel's hidraw nodes (hidapi) with a udev monitor for arrivals and removals.
// One monitor thread per manager rescans the bus on every hidraw event; each adopted node has a
// reader thread. Every callback is posted to the manager's queue. A node that cannot be opened
// (no permission) is left out, as the system's own HID layer would not report it either.

#include "platform/hid/HidManager.h"

namespace zv {

class LinuxHidSystem final : public HidSystem {
public:
    std::unique_ptr<HidManager> makeManager() override;

    // Whether a report descriptor declares report IDs (then every report starts with its ID).
    static bool descriptorUsesReportIds(const QByteArray& descriptor);
};

} // namespace zv
