#pragma once

#include "platform/loginitems/LoginItem.h"

namespace zv {

// No way to start at login: never enabled, every change refused.
class UnavailableLoginItem final : public LoginItem {
public:
    bool isEnabled() const override { return false; }
    bool setEnabled(bool) override { return false; }
};

} // namespace zv
