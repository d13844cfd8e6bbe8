#pragma once

#include "platform/process/ProcessSpawner.h"

namespace zv {

// No child processes: nothing starts and no program is found.
class UnavailableProcessSpawner final : public ProcessSpawner {
public:
    std::unique_ptr<ChildProcess> start(const ProcessLaunch&) override { return nullptr; }
    bool isExecutableFile(const QString&) const override { return false; }
    Duration now() const override { return SystemClock::instance().uptime(); }
};

} // namespace zv
