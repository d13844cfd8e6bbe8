#pragma once
// The machine's processes by id: whether one still runs and which program it is.

#include "platform/PlatformChoice.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

namespace zv {

class ProcessTable {
public:
    virtual ~ProcessTable() = default;
    virtual std::int64_t ownPid() const = 0;
    virtual bool isRunning(std::int64_t pid) = 0;
    // The program file the process runs.
    virtual std::optional<QString> executablePath(std::int64_t pid) = 0;
    // The process's start in clock ticks since boot; differs between two processes that shared a pid.
    virtual std::optional<std::uint64_t> startTime(std::int64_t pid) = 0;
};

std::shared_ptr<ProcessTable> makeProcessTable(PlatformChoice choice);

} // namespace zv
