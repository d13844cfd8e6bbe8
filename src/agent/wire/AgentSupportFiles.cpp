#include "agent/wire/AgentSupportFiles.h"

#include "base/Uuid.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zv::wire {

namespace detail_AgentSupportFiles {

constexpr mode_t kPermissionBits = 0777;

// Closes a descriptor on every path out.
struct Fd {
    int fd = -1;
    explicit Fd(int f) : fd(f) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() {
        if (fd >= 0)
            ::close(fd);
    }
};

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

std::string parentOf(const std::string& path) {
    std::string p = path;
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    const auto slash = p.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return p.substr(0, slash);
}

// mkdir -p with mode 0700 for every folder it creates.
bool makeDirectories(const std::string& path) {
    if (path.empty())
        return false;
    std::size_t pos = 0;
    while (true) {
        pos = path.find('/', pos + 1);
        const std::string part = path.substr(0, pos);
        if (!part.empty() && ::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
        if (pos == std::string::npos)
            return true;
    }
}

// Sets mode 0700 on the directory that `expected` describes, through a descriptor opened without
// following a link, so a folder swapped for a link after the check is not changed.
bool tightenDirectory(const std::string& directory, const struct stat& expected) {
    Fd d(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (d.fd < 0)
        return false;
    struct stat st {};
    if (::fstat(d.fd, &st) != 0 || !sameFile(st, expected))
        return false;
    if ((st.st_mode & kPermissionBits) == 0700)
        return true;
    return ::fchmod(d.fd, 0700) == 0;
}

bool writeAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += std::size_t(n);
    }
    return true;
}

} // namespace detail_AgentSupportFiles

std::string agentPfad(const std::string& directory, const std::string& name) {
    if (!directory.empty() && directory.back() == '/')
        return directory + name;
    return directory + "/" + name;
}

std::expected<void, AgentPathHardeningError> agentVerzeichnisHaerten(const std::string& directory) {
    using namespace detail_AgentSupportFiles;
    struct stat st {};
    if (::lstat(directory.c_str(), &st) != 0) {
        if (!makeDirectories(directory))
            return std::unexpected(AgentPathHardeningError::createFailed);
        if (::lstat(directory.c_str(), &st) != 0)
            return std::unexpected(AgentPathHardeningError::createFailed);
    }
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
        return std::unexpected(AgentPathHardeningError::unsafePath);
    if (!tightenDirectory(directory, st))
        return std::unexpected(AgentPathHardeningError::permissionsFailed);
    return {};
}

std::expected<void, AgentPathHardeningError> agentDateiPruefen(const std::string& file,
                                                               std::optional<std::uint16_t> mode) {
    struct stat st {};
    if (::lstat(file.c_str(), &st) != 0)
        return std::unexpected(AgentPathHardeningError::missing);
    if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid())
        return std::unexpected(AgentPathHardeningError::unsafePath);
    if (mode && (st.st_mode & detail_AgentSupportFiles::kPermissionBits) != (*mode & 0777))
        return std::unexpected(AgentPathHardeningError::permissionsFailed);
    return {};
}

std::expected<void, AgentPathHardeningError> agentVerzeichnisPruefen(const std::string& directory) {
    struct stat st {};
    if (::lstat(directory.c_str(), &st) != 0)
        return std::unexpected(AgentPathHardeningError::missing);
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
        return std::unexpected(AgentPathHardeningError::unsafePath);
    return {};
}

std::expected<std::string, AgentWireError> agentTokenLesen(const std::string& file) {
    using namespace detail_AgentSupportFiles;
    if (auto checked = agentDateiPruefen(file, 0600); !checked) {
        if (checked.error() == AgentPathHardeningError::missing)
            return std::unexpected(AgentWireError::tokenMissing());
        return std::unexpected(AgentWireError::tokenUntrusted());
    }
    // The check above looked at the path; what is read must be that very file. Opening without
    // following a link and checking the open descriptor closes the gap between the two.
    Fd f(::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (f.fd < 0)
        return std::unexpected(AgentWireError::tokenUntrusted());
    struct stat st {};
    if (::fstat(f.fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() ||
        (st.st_mode & kPermissionBits) != 0600)
        return std::unexpected(AgentWireError::tokenUntrusted());
    std::string token(kAgentTokenSize + 1, '\0');
    std::size_t got = 0;
    while (got < token.size()) {
        const ssize_t n = ::read(f.fd, token.data() + got, token.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return std::unexpected(AgentWireError::tokenUntrusted());
        if (n == 0)
            break;
        got += std::size_t(n);
    }
    if (got != kAgentTokenSize)
        return std::unexpected(AgentWireError::tokenUntrusted());
    token.resize(kAgentTokenSize);
    return token;
}

std::string agentTokenZufall() {
    std::string token(kAgentTokenSize, '\0');
    for (auto& byte : token) {
        std::uint64_t draw = 0;
        if (!secureRandomBytes(&draw, sizeof draw))
            return {};
        byte = char(draw & 0xFF);
    }
    return token;
}

std::expected<std::string, AgentWireError> agentTokenSichern(const std::string& file) {
    using namespace detail_AgentSupportFiles;
    if (auto existing = agentTokenLesen(file))
        return existing;
    const std::string directory = parentOf(file);
    if (!agentVerzeichnisHaerten(directory))
        return std::unexpected(AgentWireError::tokenWriteFailed());
    ::unlink(file.c_str());
    const std::string token = agentTokenZufall();
    if (token.size() != kAgentTokenSize)
        return std::unexpected(AgentWireError::tokenWriteFailed());

    const std::string temp = agentPfad(directory, std::string("agent.token.tmp-") + makeUuidText());
    {
        Fd t(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (t.fd < 0)
            return std::unexpected(AgentWireError::tokenWriteFailed());
        // The umask may have taken bits away; the file must be exactly 0600.
        if (::fchmod(t.fd, 0600) != 0 || !writeAll(t.fd, token) || ::fsync(t.fd) != 0) {
            ::unlink(temp.c_str());
            return std::unexpected(AgentWireError::tokenWriteFailed());
        }
    }
    if (::rename(temp.c_str(), file.c_str()) != 0) {
        ::unlink(temp.c_str());
        return std::unexpected(AgentWireError::tokenWriteFailed());
    }
    {
        Fd d(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (d.fd >= 0)
            ::fsync(d.fd);
    }
    if (!agentDateiPruefen(file, 0600))
        return std::unexpected(AgentWireError::tokenWriteFailed());
    return token;
}

} // namespace zv::wire
