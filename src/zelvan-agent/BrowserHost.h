#pragma once
// The native-messaging host the browser starts: relays JSON messages between the extension
// (standard input and output, little-endian length prefix) and the app's browser bridge
// (browser.sock, big-endian length prefix), and speaks for the app while it is away.

#include "zelvan-agent/Companion.h"

#include <expected>
#include <string>
#include <vector>

namespace zv::companion {

struct CompanionBuild;

inline constexpr std::size_t kHostFrameMaxPayload = 65532;
inline constexpr std::size_t kHostFrameBuffer = 65536;
inline constexpr std::size_t kHostOutputLimit = 262144;

enum class BrowserHostFailure { malformed, oversized };

struct BrowserHostFrames {
    bool bigEndian = false;
    std::string buffer;

    // The payloads of every frame the chunk completes, in order.
    std::expected<std::vector<std::string>, BrowserHostFailure> next(std::string_view chunk);
};

std::expected<std::string, BrowserHostFailure> encodeHostFrame(std::string_view payload, bool bigEndian);

struct BrowserHostOutput {
    std::string bytes;
    Duration since{}; // when the queue last went from empty to non-empty

    // False, leaving the queue unchanged, when it would grow beyond kHostOutputLimit.
    bool enqueue(std::string_view frame, Duration now);
};

std::vector<std::string> allowedExtensionOrigins(const std::string& extensionId);

// The application-support folder of the app: $ZV_HOME, else ($XDG_DATA_HOME or
// $HOME/.local/share) + "/" + bundle identifier; empty when none can be formed.
std::string appSupportDirectory(const CompanionContext& ctx, const std::string& bundleIdentifier);

// Same user, and the peer's executable is the app installed beside the companion. Linux has no
// code signature to ask, so the check never passes on the user id alone.
bool verifyBrowserPeer(int fd, const std::string& expectedAppPath);

int runBrowserHost(const std::string& origin, const CompanionContext& ctx, const CompanionBuild& build);

} // namespace zv::companion
