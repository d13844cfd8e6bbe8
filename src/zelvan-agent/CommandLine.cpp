#include "zelvan-agent/CommandLine.h"

#include "agent/wire/AgentWireFrame.h"
#include "zelvan-agent/BrowserHost.h"
#include "zelvan-agent/Verbs.h"

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace zv::companion {

namespace detail_CommandLine {

std::optional<std::string> readSmallFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    std::string data;
    char buf[4096];
    while (true) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        data.append(buf, std::size_t(n));
    }
    ::close(fd);
    return data;
}

std::string lastComponent(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool isHookVerb(const std::string& verb) {
    return verb == "hook" || verb == "stop" || verb == "context" || verb == "permission";
}

void writeTo(int fd, std::string_view text) {
    ssize_t n;
    do {
        n = ::write(fd, text.data(), text.size());
    } while (n < 0 && errno == EINTR);
}

} // namespace detail_CommandLine

std::optional<std::vector<std::string>> processArguments(pid_t pid) {
    const auto data = detail_CommandLine::readSmallFile("/proc/" + std::to_string(pid) + "/cmdline");
    if (!data || data->empty())
        return std::nullopt;
    std::vector<std::string> args;
    std::size_t start = 0;
    while (start < data->size()) {
        auto end = data->find('\0', start);
        if (end == std::string::npos)
            end = data->size();
        args.push_back(data->substr(start, end - start));
        start = end + 1;
    }
    return args;
}

std::optional<pid_t> parentProcess(pid_t pid) {
    const auto stat = detail_CommandLine::readSmallFile("/proc/" + std::to_string(pid) + "/stat");
    if (!stat)
        return std::nullopt;
    // "pid (comm) state ppid ...": the command name may hold spaces and parentheses.
    const auto close = stat->rfind(')');
    if (close == std::string::npos || close + 4 >= stat->size())
        return std::nullopt;
    const char* p = stat->c_str() + close + 2; // state
    while (*p && *p != ' ')
        ++p;
    if (*p != ' ')
        return std::nullopt;
    char* end = nullptr;
    const long ppid = std::strtol(p + 1, &end, 10);
    if (end == p + 1)
        return std::nullopt;
    return pid_t(ppid);
}

std::optional<std::vector<std::string>> SystemProcessTable::arguments(pid_t pid) const {
    return processArguments(pid);
}

std::optional<pid_t> SystemProcessTable::parent(pid_t pid) const {
    return parentProcess(pid);
}

bool isClaudeProcess(const std::vector<std::string>& args) {
    if (args.empty())
        return false;
    if (detail_CommandLine::lastComponent(args[0]) == "claude")
        return true;
    for (std::size_t i = 0; i < std::min<std::size_t>(2, args.size()); ++i)
        if (args[i].find("/claude-code/") != std::string::npos)
            return true;
    return false;
}

bool isNonInteractiveClaude(const std::vector<std::string>& args) {
    if (!isClaudeProcess(args))
        return false;
    for (std::size_t i = 1; i < args.size(); ++i)
        if (args[i] == "-p" || args[i] == "--print")
            return true;
    return false;
}

bool parentIsNonInteractiveClaude(pid_t parent, const ProcessTable& table) {
    pid_t pid = parent;
    int remaining = 4;
    while (pid > 1) {
        const auto args = table.arguments(pid);
        if (!args)
            return false;
        if (isClaudeProcess(*args))
            return isNonInteractiveClaude(*args);
        const auto next = table.parent(pid);
        if (!next)
            return false;
        pid = *next;
        if (--remaining == 0)
            return false;
    }
    return false;
}

int runCompanion(const std::vector<std::string>& args, const CompanionContext& ctx,
                 const CompanionBuild& build, const ProcessTable& table) {
    const std::string verb = args.size() > 1 ? args[1] : std::string();
    const std::string adapter = args.size() > 2 ? args[2] : std::string();
    if (verb.starts_with("chrome-extension://"))
        return runBrowserHost(verb, ctx, build);

    ::signal(SIGPIPE, SIG_IGN);

    if (detail_CommandLine::isHookVerb(verb)) {
        if (ctx.system->environment("GROK_HOOK_EVENT") && adapter != "grok")
            return 0;
        if (adapter != "codex" && adapter != "grok" && parentIsNonInteractiveClaude(::getppid(), table))
            return 0;
    }

    if (verb == "hook")
        return runHookCommand(ctx, adapter == "codex"  ? Adapter::codex
                                   : adapter == "grok" ? Adapter::grok
                                                       : Adapter::claudeCode);
    if (verb == "permission")
        return runPermissionCommand(ctx);
    if (verb == "context")
        return runContextCommand(ctx, adapter == "codex" ? Adapter::codex : Adapter::claudeCode);
    if (verb == "stop")
        return runStopCommand(ctx, adapter == "codex"  ? Adapter::codex
                                   : adapter == "grok" ? Adapter::grok
                                                       : Adapter::claudeCode);
    if (verb == "mcp")
        return runMcpServer(ctx, adapter == "codex" ? std::optional<std::string>("codex") : std::nullopt);
    if (verb == "selftest") {
        detail_CommandLine::writeTo(2, "zelvan-agent selftest: nur im Prüfbau (-D DEBUG) verfügbar\n");
        return 2;
    }
    if (verb == "version") {
        detail_CommandLine::writeTo(ctx.output, "zelvan-agent Protokollversion " +
                                                    std::to_string(int(wire::kAgentWireVersion)) + "\n");
        return 0;
    }
    return 0;
}

} // namespace zv::companion
