#pragma once

#include "platform/activation/Activation.h"

namespace zv {

// Linux desktops have no activation policy of their own: a window on screen has its task-bar
// entry, and the status item stays regardless. The policy is kept as the application set it, and
// activity follows Qt's application state.
class QtActivation final : public Activation {
public:
    ActivationPolicy policy() const override { return policy_; }
    bool setPolicy(ActivationPolicy policy) override;
    bool isActive() const override;
    void activateIgnoringOtherApps() override;
    bool hasDockIcon() const override { return false; }

private:
    ActivationPolicy policy_ = ActivationPolicy::regular;
};

} // namespace zv
