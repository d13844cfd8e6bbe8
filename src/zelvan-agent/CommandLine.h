#pragma once
// The program entry: picks the run from the command line and the environment.

#include "zelvan-agent/Companion.h"

#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace zv::companion {

// Build settings the entry is given by main.
struct CompanionBuild {
    // Chrome extension allowed to start the browser host; empty = none.
    std::string chromeExtensionId;
    // The app's bundle identifier (names its support folder).
    std::string bundleIdentifier;
    // File name of the app's executable beside the companion.
    std::string appExecutableName;
};

// The kernel's view of other processes.
class ProcessTable {
public:
    virtual ~ProcessTable() = default;
    virtual std::optional<std::vector<std::string>> arguments(pid_t pid) const = 0;
    virtual std::optional<pid_t> parent(pid_t pid) const = 0;
};

// The table /proc keeps.
class SystemProcessTable final : public ProcessTable {
public:
    std::optional<std::vector<std::string>> arguments(pid_t pid) const override;
    std::optional<pid_t> parent(pid_t pid) const override;
};

std::optional<std::vector<std::string>> processArguments(pid_t pid);
std::optional<pid_t> parentProcess(pid_t pid);

bool isClaudeProcess(const std::vector<std::string>& args);
bool isNonInteractiveClaude(const std::vector<std::string>& args);
// Looks at up to four ancestors starting with `parent`; the first Claude Code process decides.
bool parentIsNonInteractiveClaude(pid_t parent, const ProcessTable& table);

// The whole run; returns the exit status.
int runCompanion(const std::vector<std::string>& args, const CompanionContext& ctx,
                 const CompanionBuild& build, const ProcessTable& table);

} // namespace zv::companion
