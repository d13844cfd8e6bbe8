#include "zelvan-agent/Verbs.h"

#include "agent/wire/AgentWireFrame.h"

#include <algorithm>
#include <set>
#include <unistd.h>

namespace zv::companion {

namespace detail_PermissionRequest {

const std::string& fallbackToolInput() {
    static const std::string text = R"({"_gekuerzt":["*"]})";
    return text;
}

// Characters of the written form of a value; none when it cannot be written.
std::optional<std::size_t> writtenLength(const Json& value) {
    const auto text = writeJson(value);
    if (!text)
        return std::nullopt;
    return graphemeCount(*text);
}

} // namespace detail_PermissionRequest

// Drops the largest members one by one until the written form fits. A member's written length
// does not depend on the others, so the sizes are measured once and the object's length is
// kept as a running sum (grapheme clusters never join across the quotes, colons and commas of
// compact JSON); the object itself is written again only to produce the answer.
std::string reduceToolInput(const Json& value) {
    using namespace detail_PermissionRequest;
    const std::size_t limit = kToolInputMaxCharacters;
    if (!value.is_object()) {
        if (value.is_array()) {
            if (auto text = writeJson(value); text && graphemeCount(*text) <= limit)
                return *text;
        }
        return fallbackToolInput();
    }
    const auto original = writeJson(value);
    if (!original)
        return fallbackToolInput();

    struct Candidate {
        std::string key;
        std::size_t size; // written length of {"key":value}
    };
    std::vector<Candidate> candidates;
    std::size_t total = graphemeCount(*original);
    std::size_t members = value.size();
    std::optional<std::size_t> gekuerztMember; // length of "_gekuerzt":[...] as present now
    for (const auto& [key, member] : value.items()) {
        const auto single = writtenLength(Json::object({{key, member}}));
        if (key == "_gekuerzt")
            gekuerztMember = single.value_or(2) - 2;
        else
            candidates.push_back({key, single.value_or(0)});
    }
    // Largest first; equal sizes keep the object's (ascending key) order.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return a.size > b.size; });

    std::set<std::string> dropped;
    std::size_t droppedKeysLength = 0; // written length of the keys in the list, commas included
    std::size_t next = 0;
    Json object = value;
    while (true) {
        if (total <= limit) {
            auto text = writeJson(object);
            if (!text)
                return fallbackToolInput();
            if (graphemeCount(*text) <= limit)
                return *text;
        }
        if (next == candidates.size())
            return fallbackToolInput();
        const Candidate& c = candidates[next++];
        // Remove the member, with its comma when others remain.
        total -= (c.size >= 2 ? c.size - 2 : 0) + (members > 1 ? 1 : 0);
        --members;
        object.erase(c.key);
        if (gekuerztMember) {
            total -= *gekuerztMember + (members > 1 ? 1 : 0);
            --members;
        }
        dropped.insert(c.key);
        droppedKeysLength += writtenLength(Json(c.key)).value_or(0) + (dropped.size() > 1 ? 1 : 0);
        const std::size_t member = std::string_view(R"("_gekuerzt":[])").size() + droppedKeysLength;
        total += member + (members > 0 ? 1 : 0);
        ++members;
        gekuerztMember = member;
        object["_gekuerzt"] = Json(std::vector<std::string>(dropped.begin(), dropped.end()));
    }
}

std::optional<wire::AgentRequest> permissionRequestPayload(const wire::AgentHookEvent& hook,
                                                           const std::string& nonce, Duration continuousNow) {
    const auto toolName = hook.text("tool_name");
    if (!toolName || toolName->empty())
        return std::nullopt;
    wire::AgentPermissionRequest request;
    request.toolName = *toolName;
    request.expiresInSeconds = 90;
    const auto budget =
        std::chrono::duration_cast<std::chrono::nanoseconds>(continuousNow + kPermissionBudget);
    request.budgetEndNs = std::uint64_t(budget.count());
    request.sessionId = hook.text("session_id");
    request.cwd = hook.text("cwd");
    request.toolUseId = hook.text("tool_use_id");
    request.agentId = hook.text("agent_id");
    if (const auto input = hook.objekt().find("tool_input"); input != hook.objekt().end())
        request.toolInput = reduceToolInput(*input);
    return wire::AgentRequest{nonce, std::move(request)};
}

std::optional<std::string> permissionHookOutput(const wire::AgentReply& reply) {
    const auto& decision = reply.decision;
    if (reply.status != wire::AgentReplyStatus::answered || (decision != "allow" && decision != "deny"))
        return std::nullopt;
    Json behavior = {{"behavior", *decision}};
    if (decision == "deny")
        behavior["message"] = "Vom Nutzer über ZelvanVoice abgelehnt.";
    return writeJson(
        {{"hookSpecificOutput", {{"decision", behavior}, {"hookEventName", "PermissionRequest"}}}});
}

int runPermissionCommand(const CompanionContext& ctx) {
    // Reading the hook input and placing the request are bounded on their own, so a standard
    // input that never ends cannot hold the run until the agent's hook timeout.
    ctx.system->armWatchdog(kPermissionInputWatchdog);
    const auto input = readHookInput(ctx);
    if (!input)
        return 0;
    const auto hook = wire::AgentHookEvent::lesen(*input);
    if (!hook)
        return 0;
    const std::string nonce = newNonce();
    const auto payload = permissionRequestPayload(*hook, nonce, ctx.clock->continuous());
    if (!payload)
        return 0;
    const auto text = payload->write();
    if (!text || text->size() > wire::kAgentWireMaxPayload)
        return 0;
    const auto token = readAgentToken(ctx);
    if (!token)
        return 0;
    const auto fd = sendRequest(ctx, *token, *text);
    if (!fd)
        return 0;

    const Duration start = ctx.now();
    const Duration hardLimit = start + kPermissionHardLimit;
    // The deadlines below end the wait; the watchdog is only the backstop behind the hard limit.
    ctx.system->armWatchdog(kPermissionHardLimit + std::chrono::seconds(5));

    ReplyWait wait{start + kPermissionFirstDeadline, [](Duration) { return kLongestPollMs; }};
    readReplies(ctx, *fd, *token, nonce, wait, [&](wire::AgentReply& reply) {
        if (reply.status == wire::AgentReplyStatus::held) {
            const std::int64_t s = reply.expiresInSeconds.value_or(0);
            const auto extension = s >= 1 ? std::chrono::seconds(std::min<std::int64_t>(s, 1800) + 15)
                                          : std::chrono::seconds(15);
            wait.deadline = std::min(ctx.now() + Duration(extension), hardLimit);
            return false;
        }
        if (auto output = permissionHookOutput(reply))
            writeLine(ctx, *output);
        return true;
    });
    ::close(*fd);
    return 0;
}

} // namespace zv::companion
