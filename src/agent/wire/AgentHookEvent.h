#pragma once
// One hook event of an agent tool, read once where it arrives: the JSON object the tool sent,
// which travels on as this record through every check and into the inbox, so nobody reads the
// payload's bytes again.

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace zv::wire {

class AgentHookEvent {
public:
    // An event without members.
    AgentHookEvent() = default;
    // None for bytes that are not a JSON object (nesting deeper than the bound included).
    static std::optional<AgentHookEvent> lesen(std::string_view bytes);
    // The member `key` of an object read already (a hook inside a companion's request); none
    // when it is not an object.
    static std::optional<AgentHookEvent> ausMitglied(const nlohmann::json& object, std::string_view key);

    const nlohmann::json& objekt() const { return objekt_; }
    // The member's text when it is a string; none otherwise.
    std::optional<std::string> text(std::string_view key) const;
    bool hat(std::string_view key) const { return objekt_.contains(key); }

private:
    explicit AgentHookEvent(nlohmann::json objekt) : objekt_(std::move(objekt)) {}
    nlohmann::json objekt_ = nlohmann::json::object();
};

} // namespace zv::wire
