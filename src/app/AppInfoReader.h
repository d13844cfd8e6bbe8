#pragma once
// What the program learns about itself at start: its version from the build, the system and the
// machine model from the platform's system information.

#include "foundation/AppInfo.h"
#include "platform/systeminfo/SystemInfo.h"

namespace zv {

// The AppInfo of this build on this machine. Unknown system fields stay empty.
AppInfo readAppInfo(const SystemInfo& system);

} // namespace zv
