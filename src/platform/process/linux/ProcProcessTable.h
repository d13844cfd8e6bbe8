#pragma once
// Processes from /proc.

#include "platform/process/ProcessTable.h"

namespace zv {

class ProcProcessTable final : public ProcessTable {
public:
    std::int64_t ownPid() const override;
    bool isRunning(std::int64_t pid) override;
    std::optional<QString> executablePath(std::int64_t pid) override;
    std::optional<std::uint64_t> startTime(std::int64_t pid) override;
};

} // namespace zv
