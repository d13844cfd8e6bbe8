#pragma once
// What every agent-tool integration (Claude Code, Codex, Grok Build) publishes: its status, the
// reason of its last failure, and the result of one run of a tool's command-line program.

#include "diagnostics/TelemetryEvent.h"

#include <QMetaType>
#include <QString>

#include <cstdint>
#include <optional>

namespace zv {

struct AgentIntegrationStatus {
    enum class Kind : std::uint8_t {
        fehler,           // the last operation failed; `text` is the user-facing message
        nichtInstalliert, // nothing set up, or the state file is missing or unreadable
        installiert,      // set up and enabled
        deaktiviert,      // set up, switched off in the agent tool
    };
    Kind kind = Kind::nichtInstalliert;
    QString text; // only for `fehler`

    static AgentIntegrationStatus fehler(QString message) { return {Kind::fehler, std::move(message)}; }
    static AgentIntegrationStatus nichtInstalliert() { return {Kind::nichtInstalliert, {}}; }
    static AgentIntegrationStatus installiert() { return {Kind::installiert, {}}; }
    static AgentIntegrationStatus deaktiviert() { return {Kind::deaktiviert, {}}; }

    bool operator==(const AgentIntegrationStatus&) const = default;
};

enum class AgentSetupFailure : std::uint8_t {
    cliMissing,
    commandFailed,
    collision,
    stateUnreadable,
    fsError,
    stateUnwritable,
    removeIncomplete,
    trustUnverified,
    hooksPending,
    questionToolFailed,
};

// "cli_missing" … "question_tool_failed".
QString toRaw(AgentSetupFailure failure);
// The telemetry reason of the same name.
TelemetryEvent::AgentSetupReason agentSetupReason(AgentSetupFailure failure);

struct AgentKommandoErgebnis {
    std::int32_t exitCode = -1; // -1: not started, or stopped at its limit
    QString ausgabe;            // standard output, decoded as UTF-8
    bool operator==(const AgentKommandoErgebnis&) const = default;
};

} // namespace zv

Q_DECLARE_METATYPE(zv::AgentIntegrationStatus)
