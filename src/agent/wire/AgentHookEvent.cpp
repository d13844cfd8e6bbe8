#include "agent/wire/AgentHookEvent.h"

#include "agent/wire/AgentJson.h"

namespace zv::wire {

namespace detail_AgentHookEvent {
const std::shared_ptr<const nlohmann::json>& emptyObject() {
    static const auto empty = std::make_shared<const nlohmann::json>(nlohmann::json::object());
    return empty;
}
} // namespace detail_AgentHookEvent

AgentHookEvent::AgentHookEvent() : objekt_(detail_AgentHookEvent::emptyObject()) {}

std::optional<AgentHookEvent> AgentHookEvent::lesen(std::string_view bytes) {
    std::optional<nlohmann::json> value = parseAgentJson(bytes);
    if (!value)
        return std::nullopt;
    return fromJson(std::move(*value));
}

std::optional<AgentHookEvent> AgentHookEvent::fromJson(nlohmann::json value) {
    if (!value.is_object())
        return std::nullopt;
    return AgentHookEvent(std::make_shared<const nlohmann::json>(std::move(value)));
}

std::optional<std::string> AgentHookEvent::text(std::string_view key) const {
    return jsonText(*objekt_, key);
}

AgentHookEvent AgentHookEvent::withText(const std::string& key, const std::string& value) const {
    auto changed = std::make_shared<nlohmann::json>(*objekt_);
    (*changed)[key] = value;
    return AgentHookEvent(std::move(changed));
}

std::optional<std::string> AgentHookEvent::write() const {
    return writeAgentJson(*objekt_);
}

} // namespace zv::wire
