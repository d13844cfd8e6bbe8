#include "zelvan-agent/JsonText.h"

#include "agent/wire/AgentJson.h"

#include <utf8proc.h>

namespace zv::companion {

std::optional<std::string> writeJson(const Json& value) {
    return wire::writeAgentJson(value);
}

std::optional<Json> parseJson(std::string_view text) {
    return wire::parseAgentJson(text);
}

std::optional<Json> parseJsonObject(std::string_view text) {
    auto value = parseJson(text);
    if (!value || !value->is_object())
        return std::nullopt;
    return value;
}

std::optional<std::string> stringMember(const Json& object, const char* key) {
    if (!object.is_object())
        return std::nullopt;
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        return std::nullopt;
    return it->get<std::string>();
}

namespace detail_JsonText {
// Walks the text and calls `onBoundary(offset)` before every user-perceived character but the
// first; stops when it answers false. Invalid bytes count as one character each.
template <typename F> void forEachBoundary(std::string_view s, F onBoundary) {
    const auto* p = reinterpret_cast<const utf8proc_uint8_t*>(s.data());
    const auto len = utf8proc_ssize_t(s.size());
    utf8proc_ssize_t pos = 0;
    utf8proc_int32_t previous = -1;
    utf8proc_int32_t state = 0;
    while (pos < len) {
        utf8proc_int32_t cp = 0;
        utf8proc_ssize_t step = utf8proc_iterate(p + pos, len - pos, &cp);
        if (step <= 0) {
            step = 1;
            cp = 0xFFFD;
            previous = -1; // an invalid byte stands alone
            state = 0;
            if (pos > 0 && !onBoundary(std::size_t(pos)))
                return;
            pos += step;
            continue;
        }
        if (previous >= 0 && utf8proc_grapheme_break_stateful(previous, cp, &state) &&
            !onBoundary(std::size_t(pos)))
            return;
        previous = cp;
        pos += step;
    }
}
} // namespace detail_JsonText

std::size_t graphemeCount(std::string_view utf8) {
    if (utf8.empty())
        return 0;
    std::size_t count = 1;
    detail_JsonText::forEachBoundary(utf8, [&](std::size_t) {
        ++count;
        return true;
    });
    return count;
}

std::string graphemePrefix(std::string_view utf8, std::size_t n) {
    if (n == 0)
        return {};
    std::size_t seen = 1;
    std::size_t cut = utf8.size();
    detail_JsonText::forEachBoundary(utf8, [&](std::size_t offset) {
        if (seen == n) {
            cut = offset;
            return false;
        }
        ++seen;
        return true;
    });
    return std::string(utf8.substr(0, cut));
}

std::string_view trimmedBy(std::string_view s, std::string_view set) {
    const auto first = s.find_first_not_of(set);
    if (first == std::string_view::npos)
        return {};
    const auto last = s.find_last_not_of(set);
    return s.substr(first, last - first + 1);
}

namespace detail_JsonText {
bool isWhitespace(utf8proc_int32_t c) {
    if (c == 0x09 || c == 0x0A || c == 0x0B || c == 0x0C || c == 0x0D || c == 0x85)
        return true;
    const auto cat = utf8proc_category(c);
    return cat == UTF8PROC_CATEGORY_ZS || cat == UTF8PROC_CATEGORY_ZL || cat == UTF8PROC_CATEGORY_ZP;
}
} // namespace detail_JsonText

bool validUtf8(std::string_view s) {
    const auto* p = reinterpret_cast<const utf8proc_uint8_t*>(s.data());
    utf8proc_ssize_t pos = 0;
    const auto len = utf8proc_ssize_t(s.size());
    while (pos < len) {
        utf8proc_int32_t cp = 0;
        const auto step = utf8proc_iterate(p + pos, len - pos, &cp);
        if (step <= 0)
            return false;
        pos += step;
    }
    return true;
}

std::string_view trimmedWhitespace(std::string_view utf8) {
    const auto* p = reinterpret_cast<const utf8proc_uint8_t*>(utf8.data());
    const auto len = utf8proc_ssize_t(utf8.size());
    // Offsets of the first and one past the last character that is not white space.
    utf8proc_ssize_t first = -1, end = 0, pos = 0;
    while (pos < len) {
        utf8proc_int32_t cp = 0;
        utf8proc_ssize_t step = utf8proc_iterate(p + pos, len - pos, &cp);
        if (step <= 0) {
            step = 1;
            cp = 0xFFFD;
        }
        if (!detail_JsonText::isWhitespace(cp)) {
            if (first < 0)
                first = pos;
            end = pos + step;
        }
        pos += step;
    }
    if (first < 0)
        return {};
    return utf8.substr(std::size_t(first), std::size_t(end - first));
}

} // namespace zv::companion
