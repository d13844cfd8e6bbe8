#include "agent/wire/AgentWireFrame.h"

#include <cstring>
#include <limits>

namespace zv::wire {

namespace detail_AgentWireFrame {
constexpr char kMagic[4] = {'Z', 'V', 'A', 'G'};

std::uint32_t readBigEndian32(const unsigned char* p) {
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) |
           std::uint32_t(p[3]);
}
} // namespace detail_AgentWireFrame

std::expected<std::string, AgentWireError> AgentWireFrame::kodieren(std::uint8_t type, std::string_view token,
                                                                    std::string_view payload) {
    if (token.size() != kAgentTokenSize)
        return std::unexpected(AgentWireError::invalidTokenLength(std::int64_t(token.size())));
    if (payload.size() > kAgentWireMaxPayload) {
        const auto capped =
            std::min<std::uint64_t>(payload.size(), std::numeric_limits<std::uint32_t>::max());
        return std::unexpected(AgentWireError::oversizedPayload(std::uint32_t(capped)));
    }
    const auto n = std::uint32_t(payload.size());
    std::string out;
    out.reserve(kAgentWireHeaderSize + payload.size());
    out.append(detail_AgentWireFrame::kMagic, 4);
    out.push_back(char(kAgentWireVersion));
    out.push_back(char(type));
    out.append(token);
    out.push_back(char((n >> 24) & 0xFF));
    out.push_back(char((n >> 16) & 0xFF));
    out.push_back(char((n >> 8) & 0xFF));
    out.push_back(char(n & 0xFF));
    out.append(payload);
    return out;
}

std::expected<AgentWireFrame::Decoded, AgentWireError> AgentWireFrame::dekodieren(std::string_view buffer) {
    Decoded result;
    std::size_t p = 0;
    const auto* bytes = reinterpret_cast<const unsigned char*>(buffer.data());
    while (buffer.size() - p >= kAgentWireHeaderSize) {
        if (std::memcmp(bytes + p, detail_AgentWireFrame::kMagic, 4) != 0)
            return std::unexpected(AgentWireError::badMagic());
        const std::uint8_t version = bytes[p + 4];
        if (version != kAgentWireVersion)
            return std::unexpected(AgentWireError::unsupportedVersion(version));
        const std::uint8_t type = bytes[p + 5];
        const std::uint32_t n = detail_AgentWireFrame::readBigEndian32(bytes + p + 22);
        if (n > kAgentWireMaxPayload)
            return std::unexpected(AgentWireError::oversizedPayload(n));
        if (buffer.size() - p < kAgentWireHeaderSize + n)
            break;
        AgentWireFrame frame;
        frame.type = type;
        frame.token.assign(buffer.substr(p + 6, kAgentTokenSize));
        frame.payload.assign(buffer.substr(p + kAgentWireHeaderSize, n));
        result.frames.push_back(std::move(frame));
        p += kAgentWireHeaderSize + n;
    }
    result.rest.assign(buffer.substr(p));
    return result;
}

std::optional<std::string_view> AgentWireFrame::hookAdapter(std::uint8_t type) {
    switch (type) {
    case toRaw(AgentFrameType::claudeHook):
        return std::string_view("claude_code");
    case toRaw(AgentFrameType::codexHook):
        return std::string_view("codex");
    case toRaw(AgentFrameType::grokHook):
        return std::string_view("grok");
    default:
        return std::nullopt;
    }
}

bool agentTokensGleich(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    // volatile keeps the compiler from turning the loop into an early-exit comparison.
    volatile unsigned char acc = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        acc = acc | static_cast<unsigned char>(a[i] ^ b[i]);
    return acc == 0;
}

std::expected<std::vector<AgentWireFrame>, AgentWireError> AgentFrameReader::append(std::string_view bytes) {
    m_buffer.append(bytes);
    auto decoded = AgentWireFrame::dekodieren(m_buffer);
    if (!decoded) {
        m_buffer.clear();
        return std::unexpected(decoded.error());
    }
    m_buffer = std::move(decoded->rest);
    if (m_buffer.size() > kMaxPending) {
        const auto size = m_buffer.size();
        m_buffer.clear();
        return std::unexpected(AgentWireError::oversizedPayload(std::uint32_t(size)));
    }
    return std::move(decoded->frames);
}

} // namespace zv::wire
