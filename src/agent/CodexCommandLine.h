#pragma once
// What the app asks of the codex program: its MCP server list, queueing a reply into a running
// thread, and Codex's own list of configured hooks with their trust state, read through its app
// server. The runs block their thread; callers run them on a queue.

#include "agent/AgentToolProcess.h"

#include <QJsonObject>
#include <QList>

#include <optional>

namespace zv {

struct CodexHookBefund {
    QString key;  // Codex's trust key
    QString hash; // the hook's current hash
    bool trusted = false;
    bool enabled = false;
    bool operator==(const CodexHookBefund&) const = default;
};

namespace CodexCommandLine {

// The usual places of `codex`.
QStringList standardOrte();

// "zelvanvoice" (development build: "zelvanvoice-dev").
QString mcpName();
// MCP server entries of `codex mcp list --json`: a list of objects only.
std::optional<QList<QJsonObject>> mcpListeAuswerten(const AgentKommandoErgebnis& ergebnis);
// The command and arguments an entry runs ("transport" first, else the entry's own).
QPair<std::optional<QString>, std::optional<QStringList>> mcpEintragZiel(const QJsonObject& eintrag);
// Our name, running `helfer` with "mcp", "codex".
bool mcpEintragPasst(const QJsonObject& eintrag, const QString& helfer);

// Whether the installed codex can queue messages into a thread (up to 15 s).
bool queueVerfuegbar(const AgentLaufUmgebung& lauf, const std::optional<QString>& programm);
// Queues `nachricht` into `thread` (a lower-case UUID); true when Codex confirmed it.
bool queueSenden(const AgentLaufUmgebung& lauf, const std::optional<QString>& programm, const QString& thread,
                 const QString& nachricht);

// The two requests the app server gets: initialize, then hooks/list.
QByteArray appServerAnfragen();
// Runs the app server, asks for its hooks and returns ours (configured in `configPfad`, running
// `helferPfad`); none when nothing usable came within `zeitlimit`. The server is always stopped.
std::optional<QList<CodexHookBefund>> appServerBefunde(const AgentLaufUmgebung& lauf, const QString& programm,
                                                       const QString& configPfad, const QString& helferPfad,
                                                       Duration zeitlimit);
// The hooks/list reply among the lines received so far; none while it has not come (or is an error).
// A hook is ours when it is configured in `configPfad` and its command runs `helferPfad` (bare or
// quoted) with nothing after it but plain words, as the block's "'<helferPfad>' hook codex" does.
std::optional<QList<CodexHookBefund>> hooksListeAuswerten(const QByteArray& bytes, const QString& configPfad,
                                                          const QString& helferPfad);
// Six entries (four hooks, two context hooks); four are accepted too, with a log line.
bool befundAnzahlGueltig(qsizetype anzahl);

} // namespace CodexCommandLine

} // namespace zv
