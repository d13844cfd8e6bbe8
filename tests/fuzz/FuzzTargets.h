#pragma once
// One small harness per decoder of outside bytes. Each runs its decoder on any input and checks
// what must hold whatever the input: no crash, no undefined behaviour, bounded work, and where a
// decoder has an encoder, that what it accepted survives a round trip. The corpus replay test
// runs them under ctest; a libFuzzer build (tests/fuzz/libfuzzer) runs the same functions.

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace zv::fuzz {

struct Target {
    const char* name; // also the corpus folder: tests/fuzz/corpus/<name>/
    bool json;        // takes JSON text, so the replay adds a deeply nested document
    // A description of what went wrong; none when every check held.
    std::optional<std::string> (*run)(std::string_view input);
};

std::span<const Target> targets();
const Target* findTarget(std::string_view name);

// Arrays nested `levels` deep inside an object member, as a hostile peer would send them.
std::string deeplyNestedJson(std::size_t levels);

} // namespace zv::fuzz
