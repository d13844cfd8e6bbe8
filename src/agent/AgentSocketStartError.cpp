#include "agent/AgentSocketStartError.h"

#include <QCoreApplication>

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

QString empfaengerFehlerText(const AgentSocketStartError& error) {
    using C = AgentSocketStartError::Case;
    switch (error.kind) {
    case C::socketPermissionsFailed:
    case C::unsafeDirectory:
    case C::unsafeSocketPath:
    case C::tokenUnavailable:
        return QCoreApplication::translate("AgentLoop",
                                           "Der lokale Empfänger konnte nicht gestartet werden – der "
                                           "Ablageort besteht die Sicherheitsprüfung nicht.");
    case C::socketPathTooLong:
        return QCoreApplication::translate("AgentLoop",
                                           "Der lokale Empfänger konnte nicht gestartet werden – der "
                                           "Ablageort auf diesem Computer ergibt einen zu langen Pfad.");
    default:
        return QCoreApplication::translate(
            "AgentLoop", "Der lokale Empfänger konnte nicht gestartet werden. Bitte erneut versuchen.");
    }
}

} // namespace zv
