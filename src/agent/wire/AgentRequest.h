#pragma once
// What the companion asks on a held connection of the agent socket (frame type 2) and the
// cancellation of such a request (type 4). The app reads each request once, from its bytes, into
// one of these values; the companion writes them. A JSON member of another type than the one
// named here counts as absent. Texts are UTF-8.

#include "agent/wire/AgentHookEvent.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace zv::wire {

// A context hook asks whether the user listens hands-free ("kind": "state_query").
struct AgentStateQuery {
    std::optional<std::string> sessionId;      // "session_id"
    std::optional<std::string> altSessionId;   // "sessionId", the other spelling hook payloads use
    std::optional<std::string> cwd;            // "cwd"
    std::optional<std::string> adapter;        // "adapter"
    std::optional<std::string> hookEventName;  // "hook_event_name"
    std::optional<std::string> transcriptPath; // "transcript_path"
    std::optional<bool> foreignInput;          // "fremde_eingabe": the prompt did not come from the user
    bool operator==(const AgentStateQuery&) const = default;
};

// A stop hook that asks to be held until the user replied by voice ("kind": "stop_hold").
struct AgentStopHold {
    std::optional<AgentHookEvent> hook; // "hook"; none when it is not an object
    std::optional<std::string> adapter; // "adapter"
    bool operator==(const AgentStopHold&) const = default;
};

// A tool waits for the user's permission ("kind": "permission_request").
struct AgentPermissionRequest {
    std::optional<std::string> toolName;          // "tool_name"
    std::optional<std::string> toolInput;         // "tool_input": the tool's input as JSON text
    std::optional<std::string> sessionId;         // "session_id"
    std::optional<std::string> cwd;               // "cwd"
    std::optional<std::string> agentId;           // "agent_id": the sub-agent that asks
    std::optional<std::string> toolUseId;         // "tool_use_id"
    std::optional<std::int64_t> expiresInSeconds; // "expires_in_seconds"
    // "budget_ende_ns": the companion's end of waiting on the continuous clock. A fraction counts
    // with its whole part; below zero reads as zero.
    std::optional<std::uint64_t> budgetEndNs;
    bool operator==(const AgentPermissionRequest&) const = default;
};

// The question of the MCP tool: any request with a "question" text and no kind above.
struct AgentQuestion {
    std::string question;                         // "question"
    std::optional<std::string> summary;           // "summary"
    std::optional<nlohmann::json> choices;        // "choices", as the agent gave them
    std::optional<std::int64_t> expiresInSeconds; // "expires_in_seconds"
    std::optional<bool> sensitive;                // "sensitive"
    std::optional<std::string> adapter;           // "adapter"
    std::optional<std::string> cwd;               // "cwd"
    std::optional<std::string> sessionId;         // "session_id"
    // Carried for the agent's record, not read by the app.
    std::optional<std::string> responseType; // "response_type"
    std::optional<std::string> urgency;      // "urgency"
    std::optional<std::string> projectHint;  // "project_hint"
    bool operator==(const AgentQuestion&) const = default;
};

struct AgentRequest {
    std::string nonce; // "request_nonce", never empty; every reply carries it back
    std::variant<AgentStateQuery, AgentStopHold, AgentPermissionRequest, AgentQuestion> body;

    // None for bytes that are not a JSON object, lack a non-empty "request_nonce" text, or are no
    // kind of request (no kind named above and no "question" text).
    static std::optional<AgentRequest> read(std::string_view bytes);
    // Compact JSON, keys ascending; none when a text is not valid UTF-8.
    std::optional<std::string> write() const;

    bool operator==(const AgentRequest&) const = default;
};

// The agent gave up a question it asked.
struct AgentCancel {
    std::string nonce; // "request_nonce"

    // None for bytes that are not a JSON object with a "request_nonce" text.
    static std::optional<AgentCancel> read(std::string_view bytes);
    std::optional<std::string> write() const;

    bool operator==(const AgentCancel&) const = default;
};

} // namespace zv::wire
