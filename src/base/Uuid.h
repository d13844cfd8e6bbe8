#pragma once
// Random (version 4) UUIDs in the upper-case text form the system writes everywhere.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zv {

using UuidBytes = std::array<std::uint8_t, 16>;

// Fills `out` from the kernel's CSPRNG; false if it could not.
bool secureRandomBytes(void* out, std::size_t size);

UuidBytes makeUuidBytes();
// "E621E1F8-C36C-495A-93FC-0C247A3E6E5F"
std::string uuidText(const UuidBytes& bytes);
std::string makeUuidText();
// Accepts either case; nullopt unless it is 8-4-4-4-12 hex digits.
std::optional<UuidBytes> parseUuid(std::string_view text);

} // namespace zv
