#include "zelvan-agent/Verbs.h"

#include "agent/wire/AgentReadingInstruction.h"
#include "agent/wire/AgentWireFrame.h"

#include <unistd.h>

namespace zv::companion {

namespace detail_ContextAndStop {

bool takesContext(const wire::AgentHookEvent& hook) {
    const auto event = hook.text("hook_event_name");
    return event == "SessionStart" || event == "UserPromptSubmit";
}

bool handsFreeAnswer(const wire::AgentReply& reply) {
    return reply.status == wire::AgentReplyStatus::answered && reply.freisprechen == true;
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

wire::AgentRequest stateQueryPayload(const std::string& nonce, const wire::AgentHookEvent& hook,
                                     std::optional<std::string> adapter) {
    wire::AgentStateQuery query;
    query.hookEventName = hook.text("hook_event_name");
    query.sessionId = hook.text("session_id");
    query.cwd = hook.text("cwd");
    query.transcriptPath = hook.text("transcript_path");
    query.adapter = std::move(adapter);
    if (auto prompt = hook.text("prompt"); prompt && isForeignPrompt(*prompt))
        query.foreignInput = true;
    return {nonce, std::move(query)};
}

std::optional<std::string> contextHookOutput(const wire::AgentHookEvent& hook,
                                             const wire::AgentReply& reply) {
    if (!detail_ContextAndStop::handsFreeAnswer(reply) || !detail_ContextAndStop::takesContext(hook))
        return std::nullopt;
    const char* text = reply.umfang == "meldung" ? wire::kAgentMeldungAnweisung : wire::kAgentKurzAnweisung;
    return writeJson({{"hookSpecificOutput",
                       {{"additionalContext", text}, {"hookEventName", *hook.text("hook_event_name")}}}});
}

wire::AgentRequest stopHoldPayload(const wire::AgentHookEvent& hook, const std::string& nonce,
                                   std::optional<std::string> adapter) {
    return {nonce, wire::AgentStopHold{hook, std::move(adapter)}};
}

std::optional<std::string> stopHookOutput(const wire::AgentReply& reply) {
    if (reply.status != wire::AgentReplyStatus::answered || !reply.reason ||
        trimmedWhitespace(*reply.reason).empty())
        return std::nullopt;
    return writeJson(
        {{"decision", "block"}, {"reason", graphemePrefix(*reply.reason, kStopReasonMaxCharacters)}});
}

int runContextCommand(const CompanionContext& ctx, Adapter adapter) {
    ctx.system->armWatchdog(kContextWatchdog);
    const auto input = readHookInput(ctx);
    if (!input)
        return 0;
    const auto hook = wire::AgentHookEvent::lesen(*input);
    if (!hook || !detail_ContextAndStop::takesContext(*hook))
        return 0;
    const std::string nonce = newNonce();
    const auto token = readAgentToken(ctx);
    if (!token)
        return 0;
    const auto text = stateQueryPayload(nonce, *hook, adapterText(adapter)).write();
    if (!text)
        return 0;
    const auto fd = sendRequest(ctx, *token, *text);
    if (!fd)
        return 0;
    ReplyWait wait{ctx.now() + kContextReplyWait, detail_ContextAndStop::wholeTimeLeftMs, true};
    readReplies(ctx, *fd, *token, nonce, wait, [&](wire::AgentReply& reply) {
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
    HookPayload payload = hookPayload(ctx, adapter, *input);
    const auto token = readAgentToken(ctx);
    if (!token)
        return 0;
    const auto forward = [&] {
        sendHookEvent(ctx, payload.bytes, adapter);
        return 0;
    };

    const std::string queryNonce = newNonce();
    const auto query = stateQueryPayload(queryNonce, wire::AgentHookEvent(), adapterText(adapter)).write();
    if (!query)
        return forward();
    const auto state = awaitReply(ctx, *query, queryNonce, *token, kStopQueryDeadlineMs);
    if (state.kind != ReplyOutcome::Kind::reply || !detail_ContextAndStop::handsFreeAnswer(state.reply))
        return forward();

    const auto& hook = payload.readEvent();
    if (!hook)
        return forward();
    const std::string holdNonce = newNonce();
    const auto hold = stopHoldPayload(*hook, holdNonce, adapterText(adapter)).write();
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
