#pragma once
// What the browser bridge's two ends share without Qt: the length-prefixed frame, the relay
// socket's name and folder, and the identity checks on the process at the other end of a socket.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace zv::wire {

// A frame is a 4-byte length and 1 to 65532 payload bytes, so it never exceeds 65536 bytes.
inline constexpr std::size_t kBrowserFrameMaxPayload = 65532;
inline constexpr std::size_t kBrowserFrameMax = 65536;
// The byte the app writes to a relay connection it accepted.
inline constexpr unsigned char kBrowserRelayGreeting = 0x01;

// The 4-byte length prefix in the chosen byte order.
std::string browserFrameHeader(std::uint32_t length, bool bigEndian);
// The length announced by the first 4 bytes (which must be there).
std::uint32_t browserFrameLength(std::string_view header, bool bigEndian);

// "zodi.sock" for the release handler, "zodi-dev.sock" for the development one, none otherwise.
std::optional<std::string> safariSocketFileName(std::string_view extensionIdentifier);

// The shared container of the app and its Safari handler: a folder named after the app group
// in the user's runtime folder. Empty when either is empty.
std::string appGroupContainerPath(std::string_view runtimeDirectory, std::string_view groupIdentifier);

// True when `path` is a real folder (not a link) owned by the effective user that nobody else
// can enter (no group or other permission bits).
bool isPrivateFolder(const std::string& path);

// Device and inode of a file.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const FileIdentity&) const = default;
};
std::optional<FileIdentity> regularFileIdentity(const std::string& path);
// The file the process runs (its /proc/<pid>/exe), none when it cannot be read.
std::optional<FileIdentity> processImageIdentity(pid_t pid);
// True when process `pid` runs exactly the file at `path` (same device and inode): a copy of the
// program, or another program at that name later, does not count.
bool processRunsFile(pid_t pid, const std::string& path);

} // namespace zv::wire
