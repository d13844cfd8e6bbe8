#include "agent/wire/AgentHookEvent.h"

#include "agent/wire/AgentJson.h"

namespace zv::wire {

std::optional<AgentHookEvent> AgentHookEvent::lesen(std::string_view bytes) {
    std::optional<nlohmann::json> value = parseAgentJson(bytes);
    if (!value || !value->is_object())
        return std::nullopt;
    return AgentHookEvent(std::move(*value));
}

std::optional<AgentHookEvent> AgentHookEvent::ausMitglied(const nlohmann::json& object,
                                                          std::string_view key) {
    if (!object.is_object())
        return std::nullopt;
    const auto it = object.find(key);
    if (it == object.end() || !it->is_object())
        return std::nullopt;
    return AgentHookEvent(*it);
}

std::optional<std::string> AgentHookEvent::text(std::string_view key) const {
    const auto it = objekt_.find(key);
    if (it == objekt_.end() || !it->is_string())
        return std::nullopt;
    return it->get<std::string>();
}

} // namespace zv::wire
