#pragma once
// The frame both ends of the agent socket speak: a fixed 26-byte header ("ZVAG", version,
// type, 16-byte token, big-endian payload length) followed by the payload. The companion and
// the app compile this same code, so a format change moves both programs together.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zv::wire {

inline constexpr std::uint8_t kAgentWireVersion = 1;
inline constexpr std::size_t kAgentWireHeaderSize = 26;
inline constexpr std::size_t kAgentTokenSize = 16;
inline constexpr std::size_t kAgentWireMaxPayload = 262118;
inline constexpr std::size_t kAgentWireMaxFrame = kAgentWireHeaderSize + kAgentWireMaxPayload; // 256 KiB

// Frame types.
enum class AgentFrameType : std::uint8_t {
    claudeHook = 1, // fire and forget
    request = 2,    // waits for replies on the same connection
    reply = 3,      // interim replies, then one final reply
    cancel = 4,     // cancellation of a pending question
    codexHook = 5,
    grokHook = 6,
};
inline constexpr std::uint8_t toRaw(AgentFrameType t) {
    return std::uint8_t(t);
}

struct AgentWireError {
    enum class Case : std::uint8_t {
        unsupportedVersion, // value: the version byte found
        oversizedPayload,   // value: the announced or given length (capped at 2^32-1)
        invalidTokenLength, // value: the token size found
        badMagic,
        tokenMissing,
        tokenUntrusted,
        tokenWriteFailed,
    };
    Case kind;
    std::int64_t value = 0;

    static AgentWireError unsupportedVersion(std::uint8_t v) { return {Case::unsupportedVersion, v}; }
    static AgentWireError oversizedPayload(std::uint32_t n) { return {Case::oversizedPayload, n}; }
    static AgentWireError invalidTokenLength(std::int64_t n) { return {Case::invalidTokenLength, n}; }
    static AgentWireError badMagic() { return {Case::badMagic, 0}; }
    static AgentWireError tokenMissing() { return {Case::tokenMissing, 0}; }
    static AgentWireError tokenUntrusted() { return {Case::tokenUntrusted, 0}; }
    static AgentWireError tokenWriteFailed() { return {Case::tokenWriteFailed, 0}; }

    bool operator==(const AgentWireError&) const = default;
};

// Byte strings are std::string: the frame carries raw bytes, not text.
struct AgentWireFrame {
    std::uint8_t type = 0;
    std::string token;
    std::string payload;

    bool operator==(const AgentWireFrame&) const = default;

    struct Decoded {
        std::vector<AgentWireFrame> frames;
        std::string rest; // the unconsumed tail, to be kept for the next read
    };

    // Token size is checked before payload size.
    static std::expected<std::string, AgentWireError> kodieren(std::uint8_t type, std::string_view token,
                                                               std::string_view payload);
    // Every complete frame from the front of `buffer`. Header errors are reported as soon as a
    // whole header is present, without waiting for its payload; earlier frames are then dropped.
    static std::expected<Decoded, AgentWireError> dekodieren(std::string_view buffer);
    // "claude_code", "codex", "grok" for the hook types, none otherwise.
    static std::optional<std::string_view> hookAdapter(std::uint8_t type);
};

// Constant-time equality of two tokens (the loop never ends early on a mismatch).
bool agentTokensGleich(std::string_view a, std::string_view b);

// Accumulates the bytes of one connection and hands out complete frames. Whatever is left after
// decoding is at most one incomplete frame, so the pending bytes stay bounded by the largest
// frame; the limit is applied to that rest rather than to the buffer before decoding, so a
// largest valid frame that arrives together with the start of the next one is not refused.
class AgentFrameReader {
public:
    static constexpr std::size_t kMaxPending = kAgentWireMaxFrame;

    std::expected<std::vector<AgentWireFrame>, AgentWireError> append(std::string_view bytes);
    std::size_t pending() const { return m_buffer.size(); }
    void clear() { m_buffer.clear(); }

private:
    std::string m_buffer;
};

} // namespace zv::wire
