#pragma once
// What the app answers on a held connection (frame type 3), and what the companion's MCP tool
// hands its agent: one JSON object, written and read here only. A member of another JSON type
// than the one named here counts as absent when read.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zv::wire {

enum class AgentReplyStatus : std::uint8_t {
    answered,    // "answered"
    unavailable, // "unavailable"
    cancelled,   // "cancelled"
    timedOut,    // "timed_out"
    released,    // "released": a held stop hook goes on without a spoken reply
    held,        // "held": an interim reply, the request keeps waiting
};
std::string_view toRaw(AgentReplyStatus status);
std::optional<AgentReplyStatus> agentReplyStatusFromRaw(std::string_view raw);

struct AgentReply {
    // "request_nonce": every reply on the socket carries its request's; the MCP tool's result
    // leaves it out.
    std::optional<std::string> nonce;
    AgentReplyStatus status = AgentReplyStatus::answered;
    std::optional<std::string> reason;            // "reason": why; the reply text for a held stop hook
    std::optional<std::string> channel;           // "channel"
    std::optional<std::string> retry;             // "retry": "new_request" or "none"
    std::optional<std::string> answer;            // "answer": the user's text
    std::optional<std::string> answeredAt;        // "answered_at"
    std::optional<std::string> choiceId;          // "choice_id"
    std::optional<std::string> decision;          // "decision": the chosen choice of a permission request
    std::optional<bool> freisprechen;             // "freisprechen": the user listens hands-free
    std::optional<std::string> umfang;            // "umfang": "kurz" or "meldung"
    std::optional<std::int64_t> expiresInSeconds; // "expires_in_seconds"

    // How a request ended without an answer: its status, why (none: no "reason") and whether the
    // agent may ask again, on the text channel.
    static AgentReply ending(AgentReplyStatus status, std::optional<std::string> reason, std::string retry);

    // None for bytes that are not a JSON object with a known "status".
    static std::optional<AgentReply> read(std::string_view bytes);
    // Compact JSON, keys ascending; none when a text is not valid UTF-8.
    std::optional<std::string> write() const;

    bool operator==(const AgentReply&) const = default;
};

} // namespace zv::wire
