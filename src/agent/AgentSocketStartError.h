#pragma once
// Why the agent socket server could not start, and how telemetry names it. Its own header, so
// the start's reporters need not pull in the server.

#include "diagnostics/TelemetryEvent.h"

#include <QString>
#include <optional>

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

// `nullopt` stands for any other error than the server's own start failures.
TelemetryEvent::AgentListenerFailure agentListenerFailure(std::optional<AgentSocketStartError::Case> error);

// The German user text for a receiver that could not start.
QString empfaengerFehlerText(const AgentSocketStartError& error);

} // namespace zv
