#include "agent/wire/AgentReply.h"

#include "agent/wire/AgentJson.h"

#include <array>
#include <utility>

namespace zv::wire {

namespace detail_AgentReply {

constexpr std::array<std::pair<AgentReplyStatus, std::string_view>, 6> kStatus{{
    {AgentReplyStatus::answered, "answered"},
    {AgentReplyStatus::unavailable, "unavailable"},
    {AgentReplyStatus::cancelled, "cancelled"},
    {AgentReplyStatus::timedOut, "timed_out"},
    {AgentReplyStatus::released, "released"},
    {AgentReplyStatus::held, "held"},
}};

template <class T> void put(nlohmann::json& object, const char* key, const std::optional<T>& value) {
    if (value)
        object[key] = *value;
}

} // namespace detail_AgentReply

std::string_view toRaw(AgentReplyStatus status) {
    for (const auto& [s, raw] : detail_AgentReply::kStatus)
        if (s == status)
            return raw;
    return {};
}

std::optional<AgentReplyStatus> agentReplyStatusFromRaw(std::string_view raw) {
    for (const auto& [s, text] : detail_AgentReply::kStatus)
        if (text == raw)
            return s;
    return std::nullopt;
}

AgentReply AgentReply::ending(AgentReplyStatus status, std::optional<std::string> reason, std::string retry) {
    AgentReply reply;
    reply.status = status;
    reply.reason = std::move(reason);
    reply.channel = "mac_text";
    reply.retry = std::move(retry);
    return reply;
}

std::optional<AgentReply> AgentReply::read(std::string_view bytes) {
    const std::optional<nlohmann::json> o = parseAgentJson(bytes);
    if (!o)
        return std::nullopt;
    const std::optional<std::string> status = jsonText(*o, "status");
    const std::optional<AgentReplyStatus> known = status ? agentReplyStatusFromRaw(*status) : std::nullopt;
    if (!known)
        return std::nullopt;
    AgentReply reply;
    reply.nonce = jsonText(*o, "request_nonce");
    reply.status = *known;
    reply.reason = jsonText(*o, "reason");
    reply.channel = jsonText(*o, "channel");
    reply.retry = jsonText(*o, "retry");
    reply.answer = jsonText(*o, "answer");
    reply.answeredAt = jsonText(*o, "answered_at");
    reply.choiceId = jsonText(*o, "choice_id");
    reply.decision = jsonText(*o, "decision");
    reply.freisprechen = jsonBool(*o, "freisprechen");
    reply.umfang = jsonText(*o, "umfang");
    reply.expiresInSeconds = jsonInteger(*o, "expires_in_seconds");
    return reply;
}

std::optional<std::string> AgentReply::write() const {
    using detail_AgentReply::put;
    nlohmann::json o = nlohmann::json::object();
    put(o, "request_nonce", nonce);
    o["status"] = std::string(toRaw(status));
    put(o, "reason", reason);
    put(o, "channel", channel);
    put(o, "retry", retry);
    put(o, "answer", answer);
    put(o, "answered_at", answeredAt);
    put(o, "choice_id", choiceId);
    put(o, "decision", decision);
    put(o, "freisprechen", freisprechen);
    put(o, "umfang", umfang);
    put(o, "expires_in_seconds", expiresInSeconds);
    return writeAgentJson(o);
}

} // namespace zv::wire
