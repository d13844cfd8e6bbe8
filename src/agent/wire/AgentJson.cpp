#include "agent/wire/AgentJson.h"

#include "base/JsonDepth.h"

namespace zv::wire {

std::optional<nlohmann::json> parseAgentJson(std::string_view text) {
    if (!jsonDepthWithin(text))
        return std::nullopt;
    auto value = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    if (value.is_discarded())
        return std::nullopt;
    return value;
}

} // namespace zv::wire
