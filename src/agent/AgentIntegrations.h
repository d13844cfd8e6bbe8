#pragma once
// The three agent-tool integrations of one run (Claude Code, Codex, Grok Build), their queue for
// the tools' programs, and their set-up: each installer keeps what is set up in step with the app
// and repairs what drifted. Failures are reported to telemetry with the tool's name.

#include "agent/AgentIntegrationInstaller.h"
#include "agent/CodexIntegrationInstaller.h"
#include "agent/CodexProgramm.h"
#include "agent/GrokIntegrationInstaller.h"
#include "diagnostics/TelemetrySink.h"
#include "foundation/Task.h"

#include <functional>
#include <memory>

namespace zv {

class DispatchQueue;

class AgentIntegrations {
public:
    struct Config {
        QString home;                        // the user's home folder
        std::optional<QString> verzeichnis;  // the agent support folder
        std::optional<QString> helferQuelle; // else the program's own companion
        std::shared_ptr<ProcessSpawner> spawner;
        // Where the tools' programs are looked for (defaults: their usual places).
        std::optional<QStringList> claudeOrte, codexOrte;
    };

    // The telemetry outlives the integrations.
    AgentIntegrations(Config config, TelemetrySink& telemetrie);
    // Stops runs still going and frees the operations without resuming them.
    ~AgentIntegrations();

    AgentIntegrationInstaller& claude() { return *claude_; }
    CodexIntegrationInstaller& codex() { return *codex_; }
    GrokIntegrationInstaller& grok() { return *grok_; }

    // Each integration checked and repaired in the order Claude Code, Codex, Grok Build, and set
    // up where it is not installed; it stops as soon as `stillOn` answers false.
    Task<void> einrichten(std::function<bool()> stillOn);
    Task<void> deaktivieren();
    // Unregisters Codex, Grok Build and Claude Code, in this order, reports those that failed and,
    // once none is installed, clears the agent support folder.
    Task<void> entfernen();
    // At least one integration is installed.
    bool anyInstalled() const;

    // What the set-up found, as telemetry: each failure but a missing program, once for all three
    // missing, and Codex's question tool that is not ready.
    void integrationsBefundMelden();

private:
    // One telemetry event per integration whose status is a failure with a reason.
    void integrationsFehlerMelden();

    Config config_;
    TelemetrySink& telemetrie_;
    std::shared_ptr<DispatchQueue> queue_;
    Cancellable abbruch_;
    std::unique_ptr<AgentIntegrationInstaller> claude_;
    std::unique_ptr<CodexProgramm> codexProgramm_; // before the installer that uses it
    std::unique_ptr<CodexIntegrationInstaller> codex_;
    std::unique_ptr<GrokIntegrationInstaller> grok_;
};

} // namespace zv
