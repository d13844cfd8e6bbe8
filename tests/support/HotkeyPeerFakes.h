#pragma once
// The hotkey monitor's peer in tests: keeps the telemetry it is told, and takes a marked event for
// our own injection while `ownInjection` is set, or as the system does with `systemAnswer`.

#include "hotkeys/HotkeyMonitorPeer.h"

#include <atomic>
#include <vector>

namespace zv::test {

class FakeHotkeyPeer final : public HotkeyMonitorPeer {
public:
    explicit FakeHotkeyPeer(bool systemAnswer = false) : systemAnswer_(systemAnswer) {}

    bool isOwnInjection(const TapEvent& event) const override {
        return systemAnswer_ ? isOwnInjectedKey(event) : ownInjection.load();
    }
    void telemetry(const TelemetryEvent& event) override { sent.push_back(event); }

    std::atomic<bool> ownInjection{false};
    std::vector<TelemetryEvent> sent;

private:
    bool systemAnswer_;
};

} // namespace zv::test
