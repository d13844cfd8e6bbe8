#pragma once

#include "platform/workspace/Workspace.h"

#include <unistd.h>

namespace zv {

// No desktop: no application is in front, none can be activated, and nothing is announced.
class UnavailableWorkspace final : public Workspace {
public:
    std::optional<RunningApplication> frontmostApplication() override { return std::nullopt; }
    std::optional<RunningApplication> runningApplication(std::int64_t) override { return std::nullopt; }
    std::vector<RunningApplication> runningApplications() override { return {}; }
    bool isTerminated(const RunningApplication&) override { return true; }
    bool activate(const RunningApplication&) override { return false; }
    std::int64_t ownPid() const override { return ::getpid(); }
    std::optional<bool> isOnActiveDesktop(std::uint64_t) override { return std::nullopt; }
    const BrowserTable& browsers() const override { return BrowserTable::linuxDesktop(); }
};

} // namespace zv
