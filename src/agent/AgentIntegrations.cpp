#include "agent/AgentIntegrations.h"

#include "foundation/DispatchQueue.h"

namespace zv {

AgentIntegrations::AgentIntegrations(Config config, TelemetrySink& telemetrie)
    : config_(std::move(config)), telemetrie_(telemetrie),
      queue_(DispatchQueue::create(QStringLiteral("at.qelto.zelvan.zodi.agent-tools"))) {
    const AgentLaufUmgebung lauf{config_.spawner, abbruch_};

    AgentIntegrationInstaller::Config claude;
    claude.verzeichnis = config_.verzeichnis;
    claude.helferQuelleOverride = config_.helferQuelle;
    claude.claudeOrte = config_.claudeOrte.value_or(AgentIntegrationInstaller::standardOrte(config_.home));
    claude.lauf = lauf;
    claude.queue = queue_;
    claude_ = std::make_unique<AgentIntegrationInstaller>(std::move(claude));

    CodexIntegrationInstaller::Config codex;
    codex.configPfad = config_.home + QStringLiteral("/.codex/config.toml");
    codex.verzeichnis = config_.verzeichnis;
    codex.helferQuelle = config_.helferQuelle;
    codex.codexOrte = config_.codexOrte.value_or(CodexCommandLine::standardOrte());
    codex.lauf = lauf;
    codex.queue = queue_;
    codexProgramm_ = std::make_unique<CodexProgramm>(
        CodexProgramm::Config{lauf, codex.codexOrte, codex.configPfad, queue_});
    codex_ = std::make_unique<CodexIntegrationInstaller>(std::move(codex), *codexProgramm_);

    grok_ = std::make_unique<GrokIntegrationInstaller>(GrokIntegrationInstaller::Config{
        config_.home + QStringLiteral("/.grok"), config_.verzeichnis, config_.helferQuelle});
}

AgentIntegrations::~AgentIntegrations() {
    // A program still running is stopped at its next look at the flag.
    abbruch_.cancel();
}

Task<void> AgentIntegrations::startAbgleich() {
    co_await claude_->startAbgleich();
    co_await codex_->startAbgleich();
    co_await grok_->startAbgleich();
}

Task<void> AgentIntegrations::abgleichUndMelden() {
    co_await startAbgleich();
    setupFehlerMelden();
}

void AgentIntegrations::startAbgleichStarten() {
    scope_.start(abgleichUndMelden());
}

void AgentIntegrations::setupFehlerMelden() {
    const auto melden = [this](TelemetryEvent::AgentTool tool, const AgentIntegrationStatus& status,
                               std::optional<AgentSetupFailure> grund) {
        if (status.kind == AgentIntegrationStatus::Kind::fehler && grund)
            telemetrie_.record(TelemetryEvent::AgentSetupFailed{tool, agentSetupReason(*grund)});
    };
    melden(TelemetryEvent::AgentTool::claude, claude_->status(), claude_->fehlergrund());
    melden(TelemetryEvent::AgentTool::codex, codex_->status(), codex_->fehlergrund());
    melden(TelemetryEvent::AgentTool::grok, grok_->status(), grok_->fehlergrund());
}

} // namespace zv
