#pragma once

#include "platform/activation/Activation.h"

namespace zv {

// No desktop: the policy stays unknown and every change is refused.
class UnavailableActivation final : public Activation {
public:
    ActivationPolicy policy() const override { return ActivationPolicy::unknown; }
    bool setPolicy(ActivationPolicy) override { return false; }
    bool isActive() const override { return false; }
    void activateIgnoringOtherApps() override {}
    bool hasDockIcon() const override { return false; }
};

} // namespace zv
