#pragma once
// Whether the application starts when the user logs in.

#include "platform/PlatformChoice.h"

#include <memory>

namespace zv {

class LoginItem {
public:
    virtual ~LoginItem() = default;
    virtual bool isEnabled() const = 0;
    // False when the change could not be made; the previous state then stays.
    virtual bool setEnabled(bool enabled) = 0;
};

std::unique_ptr<LoginItem> makeLoginItem(PlatformChoice choice);

} // namespace zv
