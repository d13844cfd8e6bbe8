#pragma once

#include "platform/relaunch/Relauncher.h"

namespace zv::sim {

// Records relaunch requests instead of starting anything.
class SimRelauncher final : public Relauncher {
public:
    bool executableExists = true;
    bool helperStarts = true;
    int helpersStarted = 0;

    bool startRelaunchHelper() override {
        if (!executableExists || !helperStarts)
            return false;
        ++helpersStarted;
        return true;
    }
};

} // namespace zv::sim
