#pragma once
// The agent support folder and the files in it: path checks that never follow a symbolic link at
// the inspected component, and the 16-byte token file "agent.token" that authenticates frames.
// Paths are file-system byte strings.

#include "agent/wire/AgentWireFrame.h"

#include <cstdint>
#include <expected>
#include <optional>
#include <string>

namespace zv::wire {

inline constexpr const char* kAgentSocketFileName = "agent.sock";
inline constexpr const char* kAgentTokenFileName = "agent.token";

enum class AgentPathHardeningError : std::uint8_t {
    missing,           // the path does not exist (or cannot be examined)
    unsafePath,        // wrong file type or wrong owner
    createFailed,      // the directory could not be created
    permissionsFailed, // the permission bits are wrong or could not be set
};

// Makes sure a directory exists, belongs to the effective user and has mode 0700. Only tightens.
std::expected<void, AgentPathHardeningError> agentVerzeichnisHaerten(const std::string& directory);
// A regular file of the effective user; with `mode`, its nine permission bits must equal it.
std::expected<void, AgentPathHardeningError>
agentDateiPruefen(const std::string& file, std::optional<std::uint16_t> mode = std::nullopt);
// A directory of the effective user; creates nothing.
std::expected<void, AgentPathHardeningError> agentVerzeichnisPruefen(const std::string& directory);

// The token in `file`: tokenMissing when there is no file, tokenUntrusted when it fails a check
// (owner, mode 0600, regular file, exactly 16 bytes) or cannot be read. Never repairs anything.
std::expected<std::string, AgentWireError> agentTokenLesen(const std::string& file);
// 16 bytes from the secure random source; empty when that source fails.
std::string agentTokenZufall();
// The valid token in `file`, or a new one written atomically with mode 0600 in its place.
std::expected<std::string, AgentWireError> agentTokenSichern(const std::string& file);

// "dir" + "/" + name, without doubling a trailing slash.
std::string agentPfad(const std::string& directory, const std::string& name);

} // namespace zv::wire
