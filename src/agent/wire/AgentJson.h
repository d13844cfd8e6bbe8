#pragma once
// The one entry for JSON from outside on the Qt-free side (hook payloads, frames, files of the
// agent folder): parsed without throwing, with the nesting bounded before the parser runs; the
// readers of single members that every message shares, and the one writer of agent JSON.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zv::wire {

// None for text that is not JSON, including text nested deeper than kMaxJsonDepth.
std::optional<nlohmann::json> parseAgentJson(std::string_view text);

// Compact text with the members in ascending key order and "/" not escaped; none when a text in
// it is not valid UTF-8.
std::optional<std::string> writeAgentJson(const nlohmann::json& value);

// A member of an object, read strictly: a value of another JSON type counts as absent.
std::optional<std::string> jsonText(const nlohmann::json& object, std::string_view key);
std::optional<bool> jsonBool(const nlohmann::json& object, std::string_view key);
// An integer; one beyond the signed range reads as the largest signed value. Fractions and
// texts of digits are no integers.
std::optional<std::int64_t> jsonInteger(const nlohmann::json& object, std::string_view key);

} // namespace zv::wire
