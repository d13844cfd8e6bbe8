#pragma once

#include "platform/relaunch/Relauncher.h"

namespace zv {

// No way to start the application again: every request refused.
class UnavailableRelauncher final : public Relauncher {
public:
    bool startRelaunchHelper() override { return false; }
};

} // namespace zv
