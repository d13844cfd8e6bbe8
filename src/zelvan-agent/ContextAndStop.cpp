#include "zelvan-agent/Verbs.h"

#include "agent/wire/AgentReadingInstruction.h"
#include "agent/wire/AgentWireFrame.h"

#include <unistd.h>

namespace zv::companion {

namespace detail_ContextAndStop {

bool takesContext(const Json& hook) {
    const auto event = stringMember(hook, "hook_event_name");
    return !hook.empty() && (event == "SessionStart" || event == "UserPromptSubmit");
}

bool handsFreeAnswer(const Json& reply) {
    if (!reply.is_object() || reply.empty() || stringMember(reply, "status") != "answered")
        return false;
    const auto it = reply.find("freisprechen");
    return it != reply.end() && it->is_boolean() && it->get<bool>();
}

// A single poll may take all the time left; one that sees nothing ends the wait.
int wholeTimeLeftMs(Duration left) {
    return int(std::max<std::int64_t>(std::chrono::ceil<std::chrono::milliseconds>(left).count(), 1));
}

} // namespace detail_ContextAndStop

bool isForeignPrompt(std::string_view prompt) {
    const auto trimmed = trimmedWhitespace(prompt);
    for (std::string_view marker :
         {"<task-notification>", "Another Claude session sent a message", "<cross-session-message"}) {
        if (trimmed.starts_with(marker))
            return true;
    }
    return false;
}

Json stateQueryPayload(const std::string& nonce, const Json& hook, std::optional<std::string> adapter) {
    Json payload = Json::object();
    payload["kind"] = "state_query";
    payload["request_nonce"] = nonce;
    for (const char* key : {"hook_event_name", "session_id", "cwd", "transcript_path"}) {
        if (auto text = stringMember(hook, key))
            payload[key] = *text;
    }
    if (adapter)
        payload["adapter"] = *adapter;
    if (auto prompt = stringMember(hook, "prompt"); prompt && isForeignPrompt(*prompt))
        payload["fremde_eingabe"] = true;
    return payload;
}

std::optional<std::string> contextHookOutput(const Json& hook, const Json& reply) {
    if (!detail_ContextAndStop::handsFreeAnswer(reply) || !detail_ContextAndStop::takesContext(hook))
        return std::nullopt;
    const char* text =
        stringMember(reply, "umfang") == "meldung" ? wire::kAgentMeldungAnweisung : wire::kAgentKurzAnweisung;
    return writeJson(
        {{"hookSpecificOutput",
          {{"additionalContext", text}, {"hookEventName", *stringMember(hook, "hook_event_name")}}}});
}

Json stopHoldPayload(const Json& hook, const std::string& nonce, std::optional<std::string> adapter) {
    Json payload = Json::object();
    payload["kind"] = "stop_hold";
    payload["request_nonce"] = nonce;
    payload["hook"] = hook;
    if (adapter)
        payload["adapter"] = *adapter;
    return payload;
}

std::optional<std::string> stopHookOutput(const Json& reply) {
    const auto reason = stringMember(reply, "reason");
    if (stringMember(reply, "status") != "answered" || !reason || trimmedWhitespace(*reason).empty())
        return std::nullopt;
    return writeJson({{"decision", "block"}, {"reason", graphemePrefix(*reason, kStopReasonMaxCharacters)}});
}

int runContextCommand(const CompanionContext& ctx, Adapter adapter) {
    ctx.system->armWatchdog(kContextWatchdog);
    const auto input = readHookInput(ctx);
    if (!input)
        return 0;
    const auto hook = parseJsonObject(*input);
    if (!hook || !detail_ContextAndStop::takesContext(*hook))
        return 0;
    const std::string nonce = newNonce();
    const auto token = readAgentToken(ctx);
    if (!token)
        return 0;
    const auto text = writeJson(stateQueryPayload(nonce, *hook, adapterText(adapter)));
    if (!text)
        return 0;
    const auto fd = sendRequest(ctx, *token, *text);
    if (!fd)
        return 0;
    ReplyWait wait{ctx.now() + kContextReplyWait, detail_ContextAndStop::wholeTimeLeftMs, true};
    readReplies(ctx, *fd, *token, nonce, wait, [&](Json& reply) {
        if (auto output = contextHookOutput(*hook, reply))
            writeLine(ctx, *output);
        return true;
    });
    ::close(*fd);
    return 0;
}

int runStopCommand(const CompanionContext& ctx, Adapter adapter) {
    ctx.system->armWatchdog(kStopWatchdog);
    const auto input = readHookInput(ctx);
    if (!input)
        return 0;
    const std::string payload = adapter == Adapter::claudeCode ? addMessagingSocket(ctx, *input) : *input;
    const auto token = readAgentToken(ctx);
    if (!token)
        return 0;
    const auto forward = [&] {
        sendHookEvent(ctx, payload, adapter);
        return 0;
    };

    const std::string queryNonce = newNonce();
    const auto query = writeJson(stateQueryPayload(queryNonce, Json::object(), adapterText(adapter)));
    if (!query)
        return forward();
    const auto state = awaitReply(ctx, *query, queryNonce, *token, kStopQueryDeadlineMs);
    if (state.kind != ReplyOutcome::Kind::reply || !detail_ContextAndStop::handsFreeAnswer(state.reply))
        return forward();

    const auto hook = parseJsonObject(payload);
    if (!hook)
        return forward();
    const std::string holdNonce = newNonce();
    const auto hold = writeJson(stopHoldPayload(*hook, holdNonce, adapterText(adapter)));
    if (!hold || hold->size() > wire::kAgentWireMaxPayload)
        return forward();
    const auto held = awaitReply(ctx, *hold, holdNonce, *token, kStopHoldDeadlineMs);
    switch (held.kind) {
    case ReplyOutcome::Kind::notDelivered:
        return forward();
    case ReplyOutcome::Kind::noReply:
        return 0; // the app had the hold
    case ReplyOutcome::Kind::reply:
        if (auto output = stopHookOutput(held.reply))
            writeLine(ctx, *output);
        return 0;
    }
    return 0;
}

} // namespace zv::companion
