#include "agent/AgentSocketStartError.h"

namespace zv {

TelemetryEvent::AgentListenerFailure agentListenerFailure(std::optional<AgentSocketStartError::Case> error) {
    using F = TelemetryEvent::AgentListenerFailure;
    if (!error)
        return F::other;
    switch (*error) {
    case AgentSocketStartError::Case::socketPermissionsFailed:
        return F::permissions;
    case AgentSocketStartError::Case::bindFailed:
        return F::bind;
    case AgentSocketStartError::Case::listenFailed:
        return F::listen;
    case AgentSocketStartError::Case::supportDirectoryUnavailable:
        return F::noSupportDir;
    case AgentSocketStartError::Case::unsafeDirectory:
    case AgentSocketStartError::Case::unsafeSocketPath:
        return F::unsafePath;
    case AgentSocketStartError::Case::socketPathTooLong:
        return F::pathTooLong;
    case AgentSocketStartError::Case::tokenUnavailable:
        return F::token;
    case AgentSocketStartError::Case::socketCreationFailed:
    case AgentSocketStartError::Case::alreadyRunning:
        return F::other;
    }
    return F::other;
}

} // namespace zv
