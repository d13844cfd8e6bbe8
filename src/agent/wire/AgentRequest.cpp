#include "agent/wire/AgentRequest.h"

#include "agent/wire/AgentJson.h"

#include <cmath>
#include <limits>

namespace zv::wire {

namespace detail_AgentRequest {

using Json = nlohmann::json;

constexpr const char* kStateQuery = "state_query";
constexpr const char* kStopHold = "stop_hold";
constexpr const char* kPermissionRequest = "permission_request";

std::optional<std::uint64_t> budgetEnd(const Json& object) {
    const auto it = object.find("budget_ende_ns");
    if (it == object.end() || !it->is_number())
        return std::nullopt;
    if (it->is_number_unsigned())
        return it->get<std::uint64_t>();
    if (it->is_number_integer())
        return std::uint64_t(std::max<std::int64_t>(0, it->get<std::int64_t>()));
    const double d = it->get<double>();
    if (!(d > 0))
        return 0;
    if (d >= 18446744073709551616.0)
        return std::numeric_limits<std::uint64_t>::max();
    return std::uint64_t(d);
}

void put(Json& object, const char* key, const std::optional<std::string>& value) {
    if (value)
        object[key] = *value;
}

template <class T> void put(Json& object, const char* key, const std::optional<T>& value) {
    if (value)
        object[key] = *value;
}

AgentStateQuery stateQuery(const Json& o) {
    return {jsonText(o, "session_id"),    jsonText(o, "sessionId"),       jsonText(o, "cwd"),
            jsonText(o, "adapter"),       jsonText(o, "hook_event_name"), jsonText(o, "transcript_path"),
            jsonBool(o, "fremde_eingabe")};
}

AgentStopHold stopHold(Json& o) {
    AgentStopHold hold;
    if (const auto it = o.find("hook"); it != o.end())
        hold.hook = AgentHookEvent::fromJson(std::move(*it));
    hold.adapter = jsonText(o, "adapter");
    return hold;
}

AgentPermissionRequest permissionRequest(const Json& o) {
    AgentPermissionRequest request;
    request.toolName = jsonText(o, "tool_name");
    request.toolInput = jsonText(o, "tool_input");
    request.sessionId = jsonText(o, "session_id");
    request.cwd = jsonText(o, "cwd");
    request.agentId = jsonText(o, "agent_id");
    request.toolUseId = jsonText(o, "tool_use_id");
    request.expiresInSeconds = jsonInteger(o, "expires_in_seconds");
    request.budgetEndNs = budgetEnd(o);
    return request;
}

AgentQuestion question(Json& o, std::string text) {
    AgentQuestion q;
    q.question = std::move(text);
    q.summary = jsonText(o, "summary");
    if (const auto it = o.find("choices"); it != o.end())
        q.choices = std::move(*it);
    q.expiresInSeconds = jsonInteger(o, "expires_in_seconds");
    q.sensitive = jsonBool(o, "sensitive");
    q.adapter = jsonText(o, "adapter");
    q.cwd = jsonText(o, "cwd");
    q.sessionId = jsonText(o, "session_id");
    q.responseType = jsonText(o, "response_type");
    q.urgency = jsonText(o, "urgency");
    q.projectHint = jsonText(o, "project_hint");
    return q;
}

struct Writer {
    Json& o;
    void operator()(const AgentStateQuery& q) const {
        o["kind"] = kStateQuery;
        put(o, "session_id", q.sessionId);
        put(o, "sessionId", q.altSessionId);
        put(o, "cwd", q.cwd);
        put(o, "adapter", q.adapter);
        put(o, "hook_event_name", q.hookEventName);
        put(o, "transcript_path", q.transcriptPath);
        put(o, "fremde_eingabe", q.foreignInput);
    }
    void operator()(const AgentStopHold& h) const {
        o["kind"] = kStopHold;
        if (h.hook)
            o["hook"] = h.hook->objekt();
        put(o, "adapter", h.adapter);
    }
    void operator()(const AgentPermissionRequest& p) const {
        o["kind"] = kPermissionRequest;
        put(o, "tool_name", p.toolName);
        put(o, "tool_input", p.toolInput);
        put(o, "session_id", p.sessionId);
        put(o, "cwd", p.cwd);
        put(o, "agent_id", p.agentId);
        put(o, "tool_use_id", p.toolUseId);
        put(o, "expires_in_seconds", p.expiresInSeconds);
        put(o, "budget_ende_ns", p.budgetEndNs);
    }
    void operator()(const AgentQuestion& q) const {
        o["question"] = q.question;
        put(o, "summary", q.summary);
        put(o, "choices", q.choices);
        put(o, "expires_in_seconds", q.expiresInSeconds);
        put(o, "sensitive", q.sensitive);
        put(o, "adapter", q.adapter);
        put(o, "cwd", q.cwd);
        put(o, "session_id", q.sessionId);
        put(o, "response_type", q.responseType);
        put(o, "urgency", q.urgency);
        put(o, "project_hint", q.projectHint);
    }
};

} // namespace detail_AgentRequest

std::optional<AgentRequest> AgentRequest::read(std::string_view bytes) {
    using namespace detail_AgentRequest;
    std::optional<Json> object = parseAgentJson(bytes);
    if (!object || !object->is_object())
        return std::nullopt;
    std::optional<std::string> nonce = jsonText(*object, "request_nonce");
    if (!nonce || nonce->empty())
        return std::nullopt;
    const std::optional<std::string> kind = jsonText(*object, "kind");
    if (kind == kStateQuery)
        return AgentRequest{std::move(*nonce), stateQuery(*object)};
    if (kind == kStopHold)
        return AgentRequest{std::move(*nonce), stopHold(*object)};
    if (kind == kPermissionRequest)
        return AgentRequest{std::move(*nonce), permissionRequest(*object)};
    if (std::optional<std::string> text = jsonText(*object, "question"))
        return AgentRequest{std::move(*nonce), question(*object, std::move(*text))};
    return std::nullopt;
}

std::optional<std::string> AgentRequest::write() const {
    nlohmann::json object = nlohmann::json::object();
    object["request_nonce"] = nonce;
    std::visit(detail_AgentRequest::Writer{object}, body);
    return writeAgentJson(object);
}

std::optional<AgentCancel> AgentCancel::read(std::string_view bytes) {
    const std::optional<nlohmann::json> object = parseAgentJson(bytes);
    if (!object)
        return std::nullopt;
    std::optional<std::string> nonce = jsonText(*object, "request_nonce");
    if (!nonce)
        return std::nullopt;
    return AgentCancel{std::move(*nonce)};
}

std::optional<std::string> AgentCancel::write() const {
    return writeAgentJson(nlohmann::json{{"request_nonce", nonce}});
}

} // namespace zv::wire
