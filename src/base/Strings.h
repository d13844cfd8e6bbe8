#pragma once
// Small Qt-free string helpers.

#include <string>
#include <string_view>
#include <vector>

namespace zv {

std::string_view trimmed(std::string_view s);
bool startsWith(std::string_view s, std::string_view prefix);
bool endsWith(std::string_view s, std::string_view suffix);
std::vector<std::string_view> split(std::string_view s, char sep);
std::string toLowerAscii(std::string_view s);

} // namespace zv
