#include "agent/wire/BrowserRelayWire.h"

#include <sys/stat.h>
#include <unistd.h>

namespace zv::wire {

std::string browserFrameHeader(std::uint32_t length, bool bigEndian) {
    std::string header(4, '\0');
    for (int i = 0; i < 4; ++i)
        header[std::size_t(i)] = char((length >> (bigEndian ? 24 - 8 * i : 8 * i)) & 0xFF);
    return header;
}

std::uint32_t browserFrameLength(std::string_view header, bool bigEndian) {
    const auto* b = reinterpret_cast<const unsigned char*>(header.data());
    if (bigEndian)
        return (std::uint32_t(b[0]) << 24) | (std::uint32_t(b[1]) << 16) | (std::uint32_t(b[2]) << 8) | b[3];
    return (std::uint32_t(b[3]) << 24) | (std::uint32_t(b[2]) << 16) | (std::uint32_t(b[1]) << 8) | b[0];
}

std::optional<std::string> safariSocketFileName(std::string_view extensionIdentifier) {
    if (extensionIdentifier == "at.qelto.zelvan.zodi.safari")
        return std::string("zodi.sock");
    if (extensionIdentifier == "at.qelto.zelvan.zodi.dev.safari")
        return std::string("zodi-dev.sock");
    return std::nullopt;
}

std::string appGroupContainerPath(std::string_view runtimeDirectory, std::string_view groupIdentifier) {
    if (runtimeDirectory.empty() || groupIdentifier.empty() ||
        groupIdentifier.find('/') != std::string_view::npos)
        return {};
    std::string path(runtimeDirectory);
    if (path.back() != '/')
        path += '/';
    path.append(groupIdentifier);
    return path;
}

bool isPrivateFolder(const std::string& path) {
    struct stat st {};
    if (path.empty() || ::lstat(path.c_str(), &st) != 0)
        return false;
    return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
}

std::optional<FileIdentity> regularFileIdentity(const std::string& path) {
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    return FileIdentity{st.st_dev, st.st_ino};
}

std::optional<FileIdentity> processImageIdentity(pid_t pid) {
    if (pid <= 0)
        return std::nullopt;
    return regularFileIdentity("/proc/" + std::to_string(pid) + "/exe");
}

bool processRunsFile(pid_t pid, const std::string& path) {
    const auto running = processImageIdentity(pid);
    const auto expected = regularFileIdentity(path);
    return running && expected && *running == *expected;
}

} // namespace zv::wire
