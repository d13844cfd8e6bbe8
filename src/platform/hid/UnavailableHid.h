#pragma once

#include "platform/hid/HidManager.h"

namespace zv {

// A machine without HID access: every manager fails to open and never reports a device.
class UnavailableHidManager final : public HidManager {
public:
    void setDeviceMatching(std::vector<HidMatch>) override {}
    void setClient(std::shared_ptr<HidManagerClient>) override {}
    void setQueue(std::shared_ptr<Executor>) override {}
    HidStatus open() override { return kHidNotPermitted; }
    void activate() override {}
    void close() override {}
};

class UnavailableHidSystem final : public HidSystem {
public:
    std::unique_ptr<HidManager> makeManager() override { return std::make_unique<UnavailableHidManager>(); }
};

} // namespace zv
