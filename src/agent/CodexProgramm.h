#pragma once
// The codex program found where Codex installs it, run on a queue of its own with a time limit
// per run.

#include "agent/CodexZugang.h"
#include "foundation/Executor.h"

#include <chrono>
#include <memory>

namespace zv {

class CodexProgramm final : public CodexZugang {
public:
    struct Config {
        AgentLaufUmgebung lauf;
        QStringList orte;   // where codex is looked for
        QString configPfad; // Codex's configuration file
        std::shared_ptr<Executor> queue;
        Duration kommandoZeitlimit = std::chrono::seconds(20);
        Duration messZeitlimit = std::chrono::seconds(20);
    };

    explicit CodexProgramm(Config config) : config_(std::move(config)) {}

    bool vorhanden() const override { return finden().has_value(); }
    Task<std::optional<QList<CodexHookBefund>>> messen(QString helfer) override;
    Task<std::optional<AgentKommandoErgebnis>> kommando(QStringList argumente) override;

private:
    std::optional<QString> finden() const;

    Config config_;
};

} // namespace zv
