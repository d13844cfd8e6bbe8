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

std::string addMessagingSocket(const CompanionContext& ctx, const std::string& hookBytes) {
    Json fields = Json::object();
    for (const auto& [key, variable] : {std::pair{"messaging_socket", "CLAUDE_CODE_MESSAGING_SOCKET"},
                                        std::pair{"messaging_token", "CLAUDE_CODE_MESSAGING_TOKEN"}}) {
        if (auto value = ctx.system->environment(variable); value && !value->empty())
            fields[key] = *value;
    }
    if (fields.empty())
        return hookBytes;
    auto object = parseJsonObject(hookBytes);
    if (!object)
        return hookBytes;
    for (const auto& [key, value] : fields.items())
        (*object)[key] = value;
    auto text = writeJson(*object);
    if (!text || text->size() > wire::kAgentWireMaxPayload)
        return hookBytes;
    return *text;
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
    sendHookEvent(ctx, adapter == Adapter::claudeCode ? addMessagingSocket(ctx, *input) : *input, adapter);
    return 0;
}

} // namespace zv::companion
