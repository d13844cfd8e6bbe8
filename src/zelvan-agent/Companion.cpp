#include "zelvan-agent/Companion.h"

#include "agent/wire/AgentSocket.h"
#include "agent/wire/AgentSupportFiles.h"
#include "agent/wire/AgentWireFrame.h"
#include "base/Uuid.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

namespace zv::companion {

namespace detail_Companion {

void endOnWatchdog(int) {
    ::_exit(0);
}

// A real-time interval timer: its signal ends the process even while the main flow is blocked
// in a read or poll, and it costs no thread.
void armProcessWatchdog(Duration delay) {
    struct sigaction sa {};
    sa.sa_handler = endOnWatchdog;
    ::sigemptyset(&sa.sa_mask);
    ::sigaction(SIGALRM, &sa, nullptr);
    const auto us = std::chrono::duration_cast<std::chrono::microseconds>(delay).count();
    itimerval timer{};
    timer.it_value.tv_sec = time_t(us / 1000000);
    timer.it_value.tv_usec = suseconds_t(us % 1000000);
    if (timer.it_value.tv_sec == 0 && timer.it_value.tv_usec == 0)
        timer.it_value.tv_usec = 1;
    ::setitimer(ITIMER_REAL, &timer, nullptr);
}

int remainingMs(Duration remaining) {
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(remaining + std::chrono::microseconds(999));
    return int(std::clamp<std::int64_t>(ms.count(), 1, kLongestPollMs));
}

} // namespace detail_Companion

ProcessSystem& ProcessSystem::instance() {
    static ProcessSystem system;
    return system;
}

int ProcessSystem::poll(pollfd* fds, nfds_t count, int timeoutMs) {
    return ::poll(fds, count, timeoutMs);
}

int ProcessSystem::connect(const std::string& socketPath, int waitMs) {
    return connectAppSocket(socketPath, waitMs, *this);
}

void ProcessSystem::armWatchdog(Duration delay) {
    detail_Companion::armProcessWatchdog(delay);
}

std::optional<std::string> ProcessSystem::environment(const char* name) {
    if (const char* v = ::getenv(name))
        return std::string(v);
    return std::nullopt;
}

CompanionContext CompanionContext::forProcess() {
    CompanionContext ctx;
    ctx.system = &ProcessSystem::instance();
    ctx.directory = companionDirectory();
    char cwd[PATH_MAX];
    if (::getcwd(cwd, sizeof cwd))
        ctx.workingDirectory = cwd;
    return ctx;
}

std::string CompanionContext::socketPath() const {
    return wire::agentPfad(directory, wire::kAgentSocketFileName);
}
std::string CompanionContext::tokenPath() const {
    return wire::agentPfad(directory, wire::kAgentTokenFileName);
}

std::string companionDirectory() {
    char buf[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0)
        return {};
    std::string path(buf, std::size_t(n));
    const auto slash = path.rfind('/');
    if (slash == std::string::npos || path[0] != '/')
        return {};
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

bool companionDirectoryTrusted(const std::string& directory) {
    if (directory.empty())
        return false;
    struct stat st {};
    return ::lstat(directory.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
           (st.st_mode & 0777) == 0700;
}

std::optional<std::string> readHookInput(const CompanionContext& ctx) {
    // Left uninitialised: only the pages the input fills are ever touched, which keeps a short
    // hook run from faulting in the whole 256 KiB.
    const std::unique_ptr<char[]> buffer(new char[kHookInputReadLimit]);
    std::size_t got = 0;
    // One read may return a short chunk of a pipe; read on until the end or the limit.
    while (got < kHookInputReadLimit) {
        const ssize_t n = ::read(ctx.input, buffer.get() + got, kHookInputReadLimit - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            break;
        got += std::size_t(n);
    }
    if (got == 0 || got > kHookInputMax)
        return std::nullopt;
    return std::string(buffer.get(), got);
}

std::optional<std::string> readAgentToken(const CompanionContext& ctx) {
    if (!companionDirectoryTrusted(ctx.directory))
        return std::nullopt;
    auto token = wire::agentTokenLesen(ctx.tokenPath());
    if (!token)
        return std::nullopt;
    return *token;
}

int connectAppSocket(const std::string& socketPath, int waitMs, CompanionSystem& system) {
    const auto address = wire::agentSocketAddress(socketPath);
    if (!address)
        return -1;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    const int flags = ::fcntl(fd, F_GETFL);
    bool connected = false;
    if (flags >= 0 && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0) {
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address->address), address->length) == 0) {
            // A local connect usually completes at once; that is a success, not a failure.
            connected = true;
        } else if (errno == EINPROGRESS) {
            pollfd p{fd, POLLOUT, 0};
            int error = 0;
            socklen_t len = sizeof error;
            connected = system.poll(&p, 1, waitMs) == 1 && (p.revents & POLLOUT) &&
                        ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len) == 0 && error == 0;
        }
    }
    // Only a listener of the same user is the app.
    if (!connected || !wire::agentPeerIstGleicherNutzer(fd) || ::fcntl(fd, F_SETFL, flags) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

int connectApp(const CompanionContext& ctx) {
    if (!companionDirectoryTrusted(ctx.directory))
        return -1;
    return ctx.system->connect(ctx.socketPath(), kConnectWaitMs);
}

std::size_t sendAll(int fd, std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += std::size_t(n);
    }
    return done;
}

void writeLine(const CompanionContext& ctx, std::string_view text) {
    std::string line;
    line.reserve(text.size() + 1);
    line.append(text);
    line.push_back('\n');
    ssize_t n;
    do {
        n = ::write(ctx.output, line.data(), line.size());
    } while (n < 0 && errno == EINTR);
}

int waitReadable(const CompanionContext& ctx, int fd, int timeoutMs) {
    pollfd p{fd, POLLIN, 0};
    const int r = ctx.system->poll(&p, 1, timeoutMs);
    if (r < 0)
        return errno == EINTR ? 0 : -1;
    if (r == 0)
        return 0;
    if (p.revents & POLLNVAL)
        return -1;
    return (p.revents & (POLLIN | POLLHUP | POLLERR)) ? 1 : 0;
}

bool constantTimeEquals(std::string_view a, std::string_view b) {
    return wire::agentTokensGleich(a, b);
}

std::string newNonce() {
    return makeUuidText();
}

std::optional<wire::AgentReply> matchReply(std::uint8_t type, std::string_view frameToken,
                                           std::string_view payload, std::string_view token,
                                           std::string_view nonce) {
    if (!constantTimeEquals(frameToken, token) || type != wire::toRaw(wire::AgentFrameType::reply))
        return std::nullopt;
    auto reply = wire::AgentReply::read(payload);
    if (!reply || reply->nonce != nonce)
        return std::nullopt;
    return reply;
}

std::expected<int, std::size_t> sendRequest(const CompanionContext& ctx, std::string_view token,
                                            std::string_view payload) {
    const auto frame =
        wire::AgentWireFrame::kodieren(wire::toRaw(wire::AgentFrameType::request), token, payload);
    if (!frame)
        return std::unexpected(std::size_t(0));
    const int fd = connectApp(ctx);
    if (fd < 0)
        return std::unexpected(std::size_t(0));
    const std::size_t sent = sendAll(fd, *frame);
    if (sent < frame->size()) {
        ::close(fd);
        return std::unexpected(sent);
    }
    return fd;
}

bool readReplies(const CompanionContext& ctx, int fd, std::string_view token, std::string_view nonce,
                 ReplyWait& wait, const std::function<bool(wire::AgentReply& reply)>& onReply) {
    wire::AgentFrameReader reader;
    std::string chunk(kSocketReadChunk, '\0');
    while (ctx.now() < wait.deadline) {
        const int ready = waitReadable(ctx, fd, wait.pollMs(wait.deadline - ctx.now()));
        if (ready < 0 || (ready == 0 && wait.idleEnds))
            break;
        if (ready == 0)
            continue;
        const ssize_t n = ::read(fd, chunk.data(), chunk.size());
        if (n <= 0)
            break;
        auto frames = reader.append(std::string_view(chunk.data(), std::size_t(n)));
        if (!frames)
            break;
        for (const auto& f : *frames) {
            if (auto reply = matchReply(f.type, f.token, f.payload, token, nonce); reply && onReply(*reply))
                return true;
        }
    }
    return false;
}

ReplyOutcome awaitReply(const CompanionContext& ctx, std::string_view payload, std::string_view nonce,
                        std::string_view token, int deadlineMs) {
    using Kind = ReplyOutcome::Kind;
    const auto fd = sendRequest(ctx, token, payload);
    if (!fd)
        return {fd.error() == 0 ? Kind::notDelivered : Kind::noReply, {}};
    ReplyWait wait{ctx.now() + std::chrono::milliseconds(deadlineMs), detail_Companion::remainingMs};
    ReplyOutcome outcome{Kind::noReply, {}};
    readReplies(ctx, *fd, token, nonce, wait, [&](wire::AgentReply& reply) {
        outcome = {Kind::reply, std::move(reply)};
        return true;
    });
    ::close(*fd);
    return outcome;
}

} // namespace zv::companion
