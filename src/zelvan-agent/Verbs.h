#pragma once
// The companion's verbs. Each returns the exit status (always 0); the payload and output
// builders are pure so their rules can be checked without a socket.

#include "agent/wire/AgentHookEvent.h"
#include "agent/wire/AgentReply.h"
#include "agent/wire/AgentRequest.h"
#include "zelvan-agent/Companion.h"

#include <cstdint>
#include <optional>
#include <string>

namespace zv::companion {

enum class Adapter { claudeCode, codex, grok };
// "codex" / "grok"; none for Claude Code.
std::optional<std::string> adapterText(Adapter adapter);
std::uint8_t hookFrameType(Adapter adapter);

// Hook forwarding.
int runHookCommand(const CompanionContext& ctx, Adapter adapter);
// A hook's input as the companion forwards it: the bytes a hook frame carries and, once read, the
// event they hold. In a Claude Code session with a messaging socket the socket and its token are
// added to the event, which is written anew; otherwise, and when the result would not fit a frame,
// the bytes stay as they came. The input is read only to add them.
struct HookPayload {
    std::string bytes;
    bool read = false;
    std::optional<wire::AgentHookEvent> event; // none when not read or not a JSON object
    // The event, read now unless it was already.
    const std::optional<wire::AgentHookEvent>& readEvent();
};
HookPayload hookPayload(const CompanionContext& ctx, Adapter adapter, std::string input);
void sendHookEvent(const CompanionContext& ctx, const std::string& payload, Adapter adapter);

// Permission requests.
inline constexpr auto kPermissionInputWatchdog = std::chrono::seconds(1);
inline constexpr auto kPermissionFirstDeadline = std::chrono::seconds(105);
inline constexpr auto kPermissionHardLimit = std::chrono::seconds(2235);
inline constexpr auto kPermissionBudget = std::chrono::seconds(2220);
inline constexpr std::size_t kToolInputMaxCharacters = 4000;
int runPermissionCommand(const CompanionContext& ctx);
std::optional<wire::AgentRequest> permissionRequestPayload(const wire::AgentHookEvent& hook,
                                                           const std::string& nonce, Duration continuousNow);
std::string reduceToolInput(const Json& value);
std::optional<std::string> permissionHookOutput(const wire::AgentReply& reply);

// Context and stop hooks.
inline constexpr auto kContextWatchdog = std::chrono::seconds(1);
inline constexpr auto kContextReplyWait = std::chrono::milliseconds(300);
inline constexpr auto kStopWatchdog = std::chrono::seconds(590);
inline constexpr int kStopQueryDeadlineMs = 300;
inline constexpr int kStopHoldDeadlineMs = 585000;
inline constexpr std::size_t kStopReasonMaxCharacters = 9400;
int runContextCommand(const CompanionContext& ctx, Adapter adapter);
int runStopCommand(const CompanionContext& ctx, Adapter adapter);
wire::AgentRequest stateQueryPayload(const std::string& nonce, const wire::AgentHookEvent& hook,
                                     std::optional<std::string> adapter);
bool isForeignPrompt(std::string_view prompt);
std::optional<std::string> contextHookOutput(const wire::AgentHookEvent& hook, const wire::AgentReply& reply);
wire::AgentRequest stopHoldPayload(const wire::AgentHookEvent& hook, const std::string& nonce,
                                   std::optional<std::string> adapter);
std::optional<std::string> stopHookOutput(const wire::AgentReply& reply);

// MCP server over standard input and output.
int runMcpServer(const CompanionContext& ctx, std::optional<std::string> adapter);

} // namespace zv::companion
