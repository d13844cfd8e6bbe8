#pragma once
// A key capture source that holds the one handler installed into it, until its installation is
// dropped; no keys are held and the pointer never moved.

#include "hotkeys/KeyCaptureSource.h"

#include <memory>

namespace zv::test {

class KeyCaptureFake final : public KeyCaptureSource {
public:
    // The installed handler; none before the install and once its installation is gone.
    std::shared_ptr<KeyCaptureHandler> handler;

    std::unique_ptr<KeyCaptureInstallation> install(std::shared_ptr<KeyCaptureHandler> h) override {
        handler = std::move(h);
        return std::make_unique<Removal>(*this);
    }
    std::uint64_t modifierFlags() const override { return 0; }
    std::uint32_t clickCount() const override { return 0; }
    std::uint32_t scrollCount() const override { return 0; }
    bool anyMouseButtonDown() const override { return false; }

private:
    struct Removal final : KeyCaptureInstallation {
        explicit Removal(KeyCaptureFake& fake) : fake_(fake) {}
        ~Removal() override { fake_.handler = nullptr; }
        KeyCaptureFake& fake_;
    };
};

} // namespace zv::test
