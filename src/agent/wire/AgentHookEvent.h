#pragma once
// One hook event of an agent tool, read once where it arrives: the JSON object the tool sent,
// which travels on as this record through every check and into the inbox, so nobody reads the
// payload's bytes again. Copies share the one object that was read.

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace zv::wire {

class AgentHookEvent {
public:
    // An event without members.
    AgentHookEvent();
    // None for bytes that are not a JSON object (nesting deeper than the bound included).
    static std::optional<AgentHookEvent> lesen(std::string_view bytes);
    // The object, taken over as it is; none when it is not an object.
    static std::optional<AgentHookEvent> fromJson(nlohmann::json value);

    const nlohmann::json& objekt() const { return *objekt_; }
    // The member's text when it is a string; none otherwise.
    std::optional<std::string> text(std::string_view key) const;
    bool hat(std::string_view key) const { return objekt_->contains(key); }

    // The same event with the member `key` set to the text.
    AgentHookEvent withText(const std::string& key, const std::string& value) const;
    // Compact JSON, keys ascending; none when a text in it is not valid UTF-8.
    std::optional<std::string> write() const;

    bool operator==(const AgentHookEvent& other) const { return *objekt_ == *other.objekt_; }

private:
    explicit AgentHookEvent(std::shared_ptr<const nlohmann::json> objekt) : objekt_(std::move(objekt)) {}
    std::shared_ptr<const nlohmann::json> objekt_;
};

} // namespace zv::wire
