#pragma once

#include "platform/loginitems/LoginItem.h"

namespace zv::sim {

class SimLoginItem final : public LoginItem {
public:
    bool enabled = false;
    bool refuses = false;

    bool isEnabled() const override { return enabled; }
    bool setEnabled(bool value) override {
        if (refuses)
            return false;
        enabled = value;
        return true;
    }
};

} // namespace zv::sim
