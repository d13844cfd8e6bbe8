#pragma once
// How the Codex integration reaches codex itself: whether it is on this computer, Codex's own
// report of the hooks it trusts, and the command line for MCP commands.

#include "agent/AgentToolProcess.h"
#include "agent/CodexCommandLine.h"
#include "foundation/Task.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace zv {

class CodexZugang {
public:
    virtual ~CodexZugang() = default;
    // codex was found on this computer.
    virtual bool vorhanden() const = 0;
    // The hooks of the block whose companion is `helfer`, as Codex's app server reports them;
    // none when the measurement failed.
    virtual Task<std::optional<QList<CodexHookBefund>>> messen(QString helfer) = 0;
    // codex run with `argumente`; none when it did not run to its end.
    virtual Task<std::optional<AgentKommandoErgebnis>> kommando(QStringList argumente) = 0;
};

} // namespace zv
