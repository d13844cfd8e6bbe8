#include "agent/CodexProgramm.h"

namespace zv {

std::optional<QString> CodexProgramm::finden() const {
    if (!config_.lauf.spawner)
        return std::nullopt;
    return agentProgrammFinden(*config_.lauf.spawner, config_.orte);
}

Task<std::optional<QList<CodexHookBefund>>> CodexProgramm::messen(QString helfer) {
    const std::optional<QString> programm = finden();
    if (!programm)
        co_return std::nullopt;
    std::function<std::optional<QList<CodexHookBefund>>()> job =
        [lauf = config_.lauf, programm = *programm, configPfad = config_.configPfad,
         helfer = std::move(helfer), zeitlimit = config_.messZeitlimit] {
            return CodexCommandLine::appServerBefunde(lauf, programm, configPfad, helfer, zeitlimit);
        };
    std::optional<std::optional<QList<CodexHookBefund>>> r =
        co_await zv::onQueue(config_.queue, std::move(job));
    co_return r ? *r : std::nullopt;
}

Task<std::optional<AgentKommandoErgebnis>> CodexProgramm::kommando(QStringList argumente) {
    const std::optional<QString> programm = finden();
    if (!programm)
        co_return std::nullopt;
    std::function<std::optional<AgentKommandoErgebnis>()> job = [lauf = config_.lauf, programm = *programm,
                                                                 argumente = std::move(argumente),
                                                                 zeitlimit = config_.kommandoZeitlimit] {
        return codexProzessLauf(lauf, programm, argumente, zeitlimit);
    };
    std::optional<std::optional<AgentKommandoErgebnis>> r =
        co_await zv::onQueue(config_.queue, std::move(job));
    co_return r ? *r : std::nullopt;
}

} // namespace zv
