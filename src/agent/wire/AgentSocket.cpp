#include "agent/wire/AgentSocket.h"

#include <cstring>
#include <unistd.h>

namespace zv::wire {

std::optional<AgentSocketAddress> agentSocketAddress(std::string_view path) {
    if (path.empty() || path.size() > kAgentSocketMaxPath || path.find('\0') != std::string_view::npos)
        return std::nullopt;
    AgentSocketAddress a;
    static_assert(sizeof(a.address.sun_path) > kAgentSocketMaxPath);
    a.address.sun_family = AF_UNIX;
    std::memcpy(a.address.sun_path, path.data(), path.size());
    a.address.sun_path[path.size()] = '\0';
    a.length = socklen_t(offsetof(sockaddr_un, sun_path) + path.size() + 1);
    return a;
}

std::optional<AgentPeerCredentials> agentPeerCredentials(int fd) {
    ucred cred{};
    socklen_t len = sizeof cred;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || len != sizeof cred)
        return std::nullopt;
    return AgentPeerCredentials{cred.pid, cred.uid, cred.gid};
}

bool agentPeerIstGleicherNutzer(int fd) {
    const auto cred = agentPeerCredentials(fd);
    return cred && cred->uid == ::geteuid();
}

} // namespace zv::wire
