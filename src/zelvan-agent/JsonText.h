#pragma once
// JSON and text helpers of the companion: compact JSON with members in ascending key order
// (nlohmann's default object is an ordered std::map) and lengths in user-perceived characters.

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace zv::companion {

using Json = nlohmann::json;

// Compact text, keys ascending, "/" not escaped; none when a text is not valid UTF-8.
std::optional<std::string> writeJson(const Json& value);
// Parses without throwing; none for anything that is not JSON or is nested too deeply.
std::optional<Json> parseJson(std::string_view text);
// Parses and requires an object.
std::optional<Json> parseJsonObject(std::string_view text);

// The text of a member when it is a string.
std::optional<std::string> stringMember(const Json& object, const char* key);

// True when every byte sequence is a valid UTF-8 character.
bool validUtf8(std::string_view s);

// User-perceived characters (extended grapheme clusters) of UTF-8 text.
std::size_t graphemeCount(std::string_view utf8);
// The first `n` user-perceived characters.
std::string graphemePrefix(std::string_view utf8, std::size_t n);

// Trims the characters of `set` at both ends.
std::string_view trimmedBy(std::string_view s, std::string_view set);
inline constexpr std::string_view kSpacesAndTabs = " \t";
// Trims Unicode white space and line breaks (space separators, tab, line feed and the other
// line and paragraph breaks) at both ends.
std::string_view trimmedWhitespace(std::string_view utf8);

} // namespace zv::companion
