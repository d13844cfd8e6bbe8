#pragma once
// Child processes through posix_spawn, waited for through a process descriptor (pidfd).

#include "platform/process/ProcessSpawner.h"

namespace zv {

class PosixProcessSpawner final : public ProcessSpawner {
public:
    std::unique_ptr<ChildProcess> start(const ProcessLaunch& launch) override;
    bool isExecutableFile(const QString& path) const override;
    Duration now() const override;
};

} // namespace zv
