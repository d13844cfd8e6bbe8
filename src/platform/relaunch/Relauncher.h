#pragma once
// Starting the application again after this process has ended (used to switch the interface language).

#include "platform/PlatformChoice.h"

#include <memory>

namespace zv {

class Relauncher {
public:
    virtual ~Relauncher() = default;
    // Starts a detached helper that waits until this process is gone and then starts the application
    // again. False when the application's executable no longer exists or the helper cannot start.
    virtual bool startRelaunchHelper() = 0;
};

std::unique_ptr<Relauncher> makeRelauncher(PlatformChoice choice);

} // namespace zv
