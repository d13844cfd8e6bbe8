#pragma once
// The one entry for JSON from outside on the Qt-free side (hook payloads, frames, files of the
// agent folder): parsed without throwing, with the nesting bounded before the parser runs.

#include <nlohmann/json.hpp>

#include <optional>
#include <string_view>

namespace zv::wire {

// None for text that is not JSON, including text nested deeper than kMaxJsonDepth.
std::optional<nlohmann::json> parseAgentJson(std::string_view text);

} // namespace zv::wire
