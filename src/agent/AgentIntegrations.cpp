#include "agent/AgentIntegrations.h"

#include "agent/AgentIntegrationFiles.h"
#include "agent/AgentLog.h"
#include "foundation/DispatchQueue.h"

namespace zv {

namespace detail_AgentIntegrations {

bool istInstalliert(const AgentIntegrationStatus& status) {
    return status.kind == AgentIntegrationStatus::Kind::installiert;
}

} // namespace detail_AgentIntegrations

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

Task<void> AgentIntegrations::einrichten(std::function<bool()> stillOn) {
    using detail_AgentIntegrations::istInstalliert;
    co_await claude_->startAbgleich();
    if (!stillOn())
        co_return;
    if (!istInstalliert(claude_->status())) {
        co_await claude_->einrichten();
        if (!stillOn())
            co_return;
    }
    co_await codex_->startAbgleich();
    if (!stillOn())
        co_return;
    if (!istInstalliert(codex_->status())) {
        co_await codex_->einrichten();
        if (!stillOn())
            co_return;
    }
    co_await grok_->startAbgleich();
    if (!stillOn())
        co_return;
    if (!istInstalliert(grok_->status()))
        co_await grok_->aktivieren();
}

Task<void> AgentIntegrations::deaktivieren() {
    co_await claude_->deaktivieren();
    co_await codex_->deaktivieren();
    co_await grok_->deaktivieren();
}

Task<void> AgentIntegrations::entfernen() {
    co_await codex_->entfernen();
    co_await grok_->entfernen();
    co_await claude_->entfernen();
    integrationsFehlerMelden();
    const auto fort = [](const AgentIntegrationStatus& status) {
        return status.kind == AgentIntegrationStatus::Kind::nichtInstalliert;
    };
    if (fort(claude_->status()) && fort(codex_->status()) && fort(grok_->status()) && config_.verzeichnis &&
        !agentSupportVerzeichnisRaeumen(*config_.verzeichnis))
        qCWarning(lcAgentLoop) << "Agent-Integration: Support-Pfad konnte nicht geräumt werden.";
}

bool AgentIntegrations::anyInstalled() const {
    using detail_AgentIntegrations::istInstalliert;
    return istInstalliert(claude_->status()) || istInstalliert(codex_->status()) ||
           istInstalliert(grok_->status());
}

void AgentIntegrations::integrationsBefundMelden() {
    using Tool = TelemetryEvent::AgentTool;
    const auto fehltCli = [](const auto& installer) {
        return installer.status().kind == AgentIntegrationStatus::Kind::fehler &&
               installer.fehlergrund() == AgentSetupFailure::cliMissing;
    };
    const auto befund = [this](Tool tool, const AgentIntegrationStatus& status,
                               std::optional<AgentSetupFailure> grund) {
        if (status.kind == AgentIntegrationStatus::Kind::fehler && grund &&
            *grund != AgentSetupFailure::cliMissing)
            telemetrie_.record(TelemetryEvent::AgentSetupFailed{tool, agentSetupReason(*grund)});
    };
    befund(Tool::claude, claude_->status(), claude_->fehlergrund());
    befund(Tool::codex, codex_->status(), codex_->fehlergrund());
    befund(Tool::grok, grok_->status(), grok_->fehlergrund());
    if (fehltCli(*claude_) && fehltCli(*codex_) && fehltCli(*grok_))
        telemetrie_.record(
            TelemetryEvent::AgentSetupFailed{std::nullopt, TelemetryEvent::AgentSetupReason::cliMissing});
    if (detail_AgentIntegrations::istInstalliert(codex_->status()) && !codex_->frageToolBereit())
        telemetrie_.record(TelemetryEvent::AgentSetupFailed{
            Tool::codex, TelemetryEvent::AgentSetupReason::questionToolFailed});
}

void AgentIntegrations::integrationsFehlerMelden() {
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
