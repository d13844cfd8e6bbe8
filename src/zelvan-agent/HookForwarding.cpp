#include "zelvan-agent/Verbs.h"

#include "agent/wire/AgentWireFrame.h"

#include <unistd.h>

namespace zv::companion {

std::optional<std::string> adapterText(Adapter adapter) {
    switch (adapter) {
    case Adapter::codex:
        return std::string("codex");
    case Adapter::grok:
        return std::string("grok");
    case Adapter::claudeCode:
        break;
    }
    return std::nullopt;
}

std::uint8_t hookFrameType(Adapter adapter) {
    switch (adapter) {
    case Adapter::codex:
        return wire::toRaw(wire::AgentFrameType::codexHook);
    case Adapter::grok:
        return wire::toRaw(wire::AgentFrameType::grokHook);
    case Adapter::claudeCode:
        break;
    }
    return wire::toRaw(wire::AgentFrameType::claudeHook);
}

const std::optional<wire::AgentHookEvent>& HookPayload::readEvent() {
    if (!read) {
        event = wire::AgentHookEvent::lesen(bytes);
        read = true;
    }
    return event;
}

HookPayload hookPayload(const CompanionContext& ctx, Adapter adapter, std::string input) {
    HookPayload payload{std::move(input)};
    if (adapter != Adapter::claudeCode)
        return payload;
    std::vector<std::pair<std::string, std::string>> fields;
    for (const auto& [key, variable] : {std::pair{"messaging_socket", "CLAUDE_CODE_MESSAGING_SOCKET"},
                                        std::pair{"messaging_token", "CLAUDE_CODE_MESSAGING_TOKEN"}}) {
        if (auto value = ctx.system->environment(variable); value && !value->empty())
            fields.emplace_back(key, std::move(*value));
    }
    if (fields.empty() || !payload.readEvent())
        return payload;
    wire::AgentHookEvent added = *payload.event;
    for (const auto& [key, value] : fields)
        added = added.withText(key, value);
    auto text = added.write();
    if (!text || text->size() > wire::kAgentWireMaxPayload)
        return payload;
    return {std::move(*text), true, std::move(added)};
}

void sendHookEvent(const CompanionContext& ctx, const std::string& payload, Adapter adapter) {
    const auto token = readAgentToken(ctx);
    if (!token)
        return;
    const int fd = connectApp(ctx);
    if (fd < 0)
        return;
    if (auto frame = wire::AgentWireFrame::kodieren(hookFrameType(adapter), *token, payload))
        sendAll(fd, *frame);
    ::close(fd);
}

int runHookCommand(const CompanionContext& ctx, Adapter adapter) {
    ctx.system->armWatchdog(std::chrono::milliseconds(150));
    const auto input = readHookInput(ctx);
    if (!input)
        return 0;
    sendHookEvent(ctx, hookPayload(ctx, adapter, *input).bytes, adapter);
    return 0;
}

} // namespace zv::companion
