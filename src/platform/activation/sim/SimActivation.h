#pragma once

#include "platform/activation/Activation.h"

#include <vector>

namespace zv::sim {

// The policy in memory; a test makes the desktop refuse changes or ignore them.
class SimActivation final : public Activation {
public:
    ActivationPolicy current = ActivationPolicy::regular;
    bool active = false;
    bool refuses = false; // setPolicy answers false and changes nothing
    bool ignores = false; // setPolicy answers true and changes nothing
    std::vector<ActivationPolicy> requested;
    int activations = 0;
    bool dockIcon = false; // a desktop with a dock, as a test sets it up

    ActivationPolicy policy() const override { return current; }
    bool setPolicy(ActivationPolicy policy) override {
        requested.push_back(policy);
        if (refuses)
            return false;
        if (!ignores)
            current = policy;
        return true;
    }
    bool isActive() const override { return active; }
    void activateIgnoringOtherApps() override {
        ++activations;
        active = true;
    }
    bool hasDockIcon() const override { return dockIcon; }
};

} // namespace zv::sim
