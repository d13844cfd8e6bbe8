#pragma once
// The three agent-tool integrations of one run (Claude Code, Codex, Grok Build), their queue for
// the tools' programs, and their start-up check: each installer keeps what is set up in step with
// the app and repairs what drifted. Failures are reported to telemetry with the tool's name.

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

    // The start-up check of Claude Code, then Codex, then Grok Build; then the failures go to
    // telemetry.
    Task<void> startAbgleich();
    // Starts startAbgleich() and the failure report in this object's scope; laeuft() until both
    // are done.
    void startAbgleichStarten();
    bool laeuft() const { return scope_.runningCount() > 0; }
    // One telemetry event per installer whose status is a failure with a reason.
    void setupFehlerMelden();

private:
    Task<void> abgleichUndMelden();

    Config config_;
    TelemetrySink& telemetrie_;
    std::shared_ptr<DispatchQueue> queue_;
    Cancellable abbruch_;
    std::unique_ptr<AgentIntegrationInstaller> claude_;
    std::unique_ptr<CodexProgramm> codexProgramm_; // before the installer that uses it
    std::unique_ptr<CodexIntegrationInstaller> codex_;
    std::unique_ptr<GrokIntegrationInstaller> grok_;
    TaskScope scope_; // last: its frames go before the installers they use
};

} // namespace zv
