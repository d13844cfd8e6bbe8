#pragma once
// What every verb of the companion shares: its surroundings (clock, waits, standard streams,
// the folder it was installed in) and the operations on the app's agent socket. Every verb
// returns the exit status; only main ends the process.

#include "agent/wire/AgentReply.h"
#include "base/Clock.h"

#include "zelvan-agent/JsonText.h"

#include <expected>
#include <functional>
#include <optional>
#include <poll.h>
#include <string>
#include <string_view>

namespace zv::companion {

inline constexpr std::size_t kHookInputReadLimit = 262119;
inline constexpr std::size_t kHookInputMax = 262118;
inline constexpr int kConnectWaitMs = 100;
inline constexpr std::size_t kSocketReadChunk = 16384;
inline constexpr int kLongestPollMs = 250;

// What a verb asks of the operating system.
class CompanionSystem {
public:
    virtual ~CompanionSystem() = default;
    // The one place a verb waits (poll(2) in production).
    virtual int poll(pollfd* fds, nfds_t count, int timeoutMs) = 0;
    // Connects to the app's socket within the wait; a descriptor or -1.
    virtual int connect(const std::string& socketPath, int waitMs) = 0;
    // Ends the process with status 0 after the delay, whatever the main flow is doing.
    virtual void armWatchdog(Duration delay) = 0;
    // getenv; none when the variable is not set.
    virtual std::optional<std::string> environment(const char* name) = 0;
};

// The running process's own system: poll(2), the app's socket, an interval timer, getenv.
class ProcessSystem final : public CompanionSystem {
public:
    static ProcessSystem& instance();
    int poll(pollfd* fds, nfds_t count, int timeoutMs) override;
    int connect(const std::string& socketPath, int waitMs) override;
    void armWatchdog(Duration delay) override;
    std::optional<std::string> environment(const char* name) override;
};

struct CompanionContext {
    // Deadlines run on uptime; the budget announced to the app on the continuous clock.
    const Clock* clock = &SystemClock::instance();
    // Waits, connections, the watchdog and the environment.
    CompanionSystem* system = &ProcessSystem::instance();
    int input = 0;
    int output = 1;
    // The folder holding the companion, agent.sock and agent.token; empty when unknown.
    std::string directory;
    std::string workingDirectory;

    // The running process: its own clock, system, streams and folder.
    static CompanionContext forProcess();

    Duration now() const { return clock->uptime(); }
    std::string socketPath() const;
    std::string tokenPath() const;
};

// The folder of the running executable, from the kernel's record of it (/proc/self/exe), never
// from argument 0, which the caller chooses. Empty when it cannot be read.
std::string companionDirectory();

// True when the folder belongs to the effective user and has mode 0700: only then are the
// socket and token in it the app's.
bool companionDirectoryTrusted(const std::string& directory);

// Standard input until its end or `kHookInputReadLimit` bytes; none when empty or over the
// payload limit.
std::optional<std::string> readHookInput(const CompanionContext& ctx);

// The token from agent.token in a trusted companion folder; none otherwise.
std::optional<std::string> readAgentToken(const CompanionContext& ctx);

// Connects within `waitMs`; succeeds only when the listening peer runs as the same user.
// Returns a blocking descriptor or -1.
int connectAppSocket(const std::string& socketPath, int waitMs, CompanionSystem& system);
// The trusted folder's agent.sock through the system's connect; -1 when the folder is not trusted.
int connectApp(const CompanionContext& ctx);

// Writes everything, repeating partial writes; returns how many bytes went out.
std::size_t sendAll(int fd, std::string_view bytes);
// The text and one line feed in a single write, so a watchdog never leaves half a line.
void writeLine(const CompanionContext& ctx, std::string_view text);
// poll for readable (or hung up); >0 ready, 0 nothing, <0 failure. EINTR counts as nothing.
int waitReadable(const CompanionContext& ctx, int fd, int timeoutMs);

bool constantTimeEquals(std::string_view a, std::string_view b);

// A new random UUID in upper-case text form.
std::string newNonce();

// The reply when the frame answers the request with this token and nonce.
std::optional<wire::AgentReply> matchReply(std::uint8_t type, std::string_view frameToken,
                                           std::string_view payload, std::string_view token,
                                           std::string_view nonce);

// Connects to the app and sends one request frame: the connected descriptor, or how many bytes
// went out when that failed (0 when none reached the app). A partly sent request is closed.
std::expected<int, std::size_t> sendRequest(const CompanionContext& ctx, std::string_view token,
                                            std::string_view payload);

// How long a request waits for its reply on the app's connection.
struct ReplyWait {
    // The wait ends when the uptime reaches it; a reply that extends the wait moves it.
    Duration deadline{};
    // The timeout of the next poll, from the time left before the deadline.
    int (*pollMs)(Duration left) = nullptr;
    // Whether a poll that sees nothing ends the wait.
    bool idleEnds = false;
};

// Reads the app's frames on `fd` and hands every reply to this request to `onReply`, which ends
// the wait by returning true. The wait also ends at the deadline, when polling fails, when the
// connection closes and when its framing breaks. True when `onReply` ended it.
bool readReplies(const CompanionContext& ctx, int fd, std::string_view token, std::string_view nonce,
                 ReplyWait& wait, const std::function<bool(wire::AgentReply& reply)>& onReply);

struct ReplyOutcome {
    enum class Kind {
        reply,        // the matching reply object
        notDelivered, // no byte of the request reached the app
        noReply,      // sent (or partly sent), but no matching reply came
    };
    Kind kind = Kind::notDelivered;
    wire::AgentReply reply;
};

// Sends one request and waits for its reply until the deadline.
ReplyOutcome awaitReply(const CompanionContext& ctx, std::string_view payload, std::string_view nonce,
                        std::string_view token, int deadlineMs);

} // namespace zv::companion
