#pragma once

#include "platform/process/ProcessTable.h"

#include <unistd.h>

namespace zv {

// No process table: only this process is known to run.
class UnavailableProcessTable final : public ProcessTable {
public:
    std::int64_t ownPid() const override { return ::getpid(); }
    bool isRunning(std::int64_t pid) override { return pid == ownPid(); }
    std::optional<QString> executablePath(std::int64_t) override { return std::nullopt; }
    std::optional<std::uint64_t> startTime(std::int64_t) override { return std::nullopt; }
};

} // namespace zv
