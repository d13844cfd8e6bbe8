#pragma once
// Why the agent socket server could not start. Its own header, so telemetry can name the cases
// without pulling in the server.

namespace zv {

struct AgentSocketStartError {
    enum class Case {
        socketPermissionsFailed,
        socketCreationFailed,
        bindFailed,
        listenFailed,
        alreadyRunning,
        supportDirectoryUnavailable,
        unsafeDirectory,
        unsafeSocketPath,
        socketPathTooLong,
        tokenUnavailable,
    };
    Case kind;
    int error = 0; // errno of the failing call, where there is one
    bool operator==(const AgentSocketStartError&) const = default;
};

} // namespace zv
