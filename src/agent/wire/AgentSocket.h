#pragma once
// Unix-socket pieces both ends of agent.sock need: the bounded socket address and the
// peer's credentials as the kernel reports them.

#include <optional>
#include <string_view>
#include <sys/socket.h>
#include <sys/types.h>
#include <sys/un.h>

namespace zv::wire {

// Longest socket path in UTF-8 bytes, without the terminating zero.
inline constexpr std::size_t kAgentSocketMaxPath = 103;

struct AgentSocketAddress {
    sockaddr_un address{};
    socklen_t length = 0;
};

// None when the path is empty, holds a NUL byte or is longer than kAgentSocketMaxPath.
std::optional<AgentSocketAddress> agentSocketAddress(std::string_view path);

struct AgentPeerCredentials {
    pid_t pid = 0;
    uid_t uid = 0;
    gid_t gid = 0;
};

// The connected peer's process, user and group (SO_PEERCRED); none when unavailable.
std::optional<AgentPeerCredentials> agentPeerCredentials(int fd);
// True only when the peer's credentials could be read and its user is the effective user.
bool agentPeerIstGleicherNutzer(int fd);

} // namespace zv::wire
