#pragma once
// A bound on the nesting of JSON text, checked before any parser sees it. The parsers we use
// descend one stack frame per level, so a document of a few hundred kilobytes of brackets would
// exhaust the stack; a document nested deeper than the bound is treated as invalid JSON.

#include <cstddef>
#include <string_view>

namespace zv {

// Deeper than any document the system or its peers write, shallow enough for any thread's stack.
inline constexpr std::size_t kMaxJsonDepth = 256;

// True when no array or object in `text` is nested deeper than `maxDepth` levels. Brackets inside
// strings do not count. The text is not validated otherwise: that is the parser's job.
bool jsonDepthWithin(std::string_view text, std::size_t maxDepth = kMaxJsonDepth);

} // namespace zv
