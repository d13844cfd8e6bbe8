#include "base/Uuid.h"

#include <cerrno>
#include <sys/random.h>

namespace zv {

bool secureRandomBytes(void* out, std::size_t size) {
    auto* p = static_cast<std::uint8_t*>(out);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::getrandom(p + done, size - done, 0);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += std::size_t(n);
    }
    return true;
}

UuidBytes makeUuidBytes() {
    UuidBytes b{};
    if (!secureRandomBytes(b.data(), b.size())) {
        // getrandom only fails on kernels older than 3.17; fall back to the address-space entropy we have.
        std::uint64_t seed = reinterpret_cast<std::uintptr_t>(&b) ^ std::uint64_t(::time(nullptr));
        for (auto& byte : b) {
            seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
            byte = std::uint8_t(seed >> 56);
        }
    }
    b[6] = std::uint8_t((b[6] & 0x0F) | 0x40);
    b[8] = std::uint8_t((b[8] & 0x3F) | 0x80);
    return b;
}

std::string uuidText(const UuidBytes& b) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string s;
    s.reserve(36);
    for (std::size_t i = 0; i < b.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            s.push_back('-');
        s.push_back(hex[b[i] >> 4]);
        s.push_back(hex[b[i] & 0x0F]);
    }
    return s;
}

std::string makeUuidText() {
    return uuidText(makeUuidBytes());
}

std::optional<UuidBytes> parseUuid(std::string_view t) {
    if (t.size() != 36)
        return std::nullopt;
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    UuidBytes b{};
    std::size_t j = 0;
    for (std::size_t i = 0; i < 36;) {
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (t[i] != '-')
                return std::nullopt;
            ++i;
            continue;
        }
        const int hi = nibble(t[i]), lo = nibble(t[i + 1]);
        if (hi < 0 || lo < 0)
            return std::nullopt;
        b[j++] = std::uint8_t(hi << 4 | lo);
        i += 2;
    }
    return b;
}

} // namespace zv
