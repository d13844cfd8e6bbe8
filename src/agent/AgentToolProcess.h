#pragma once
// Runs an agent tool's command-line program once, with a time limit, and reads what it prints;
// turns the JSON listings the tools print into plain lists of objects. The runs block their
// thread: callers run them on a queue, never on the main thread.

#include "agent/AgentIntegrationStatus.h"
#include "foundation/Cancellable.h"
#include "platform/process/ProcessSpawner.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QStringList>

#include <cstddef>
#include <optional>

namespace zv {

// At most this much of a program's output is kept.
inline constexpr std::size_t kAgentAusgabeGrenze = 262144;
inline constexpr std::size_t kAgentLesepuffer = 16384;
// A program that outlives its limit gets SIGTERM, then SIGKILL after this grace.
inline constexpr Duration kAgentStoppFrist = std::chrono::milliseconds(200);

// How a run reaches its program: the spawner, the environment the child gets, and a stop that
// ends a run early as if its limit had passed (the app's end).
struct AgentLaufUmgebung {
    std::shared_ptr<ProcessSpawner> spawner;
    Cancellable abbruch;
};

// The app's own environment as "NAME=value" entries.
QStringList agentProzessUmgebung();

// `umgebung` with a search path that also holds the program's own folder and the usual places of
// the tools' installers, so a program that is a script finds its interpreter. Without a PATH the
// system's folders are the start.
QStringList codexUmgebung(const QString& programm, const QStringList& umgebung = agentProzessUmgebung());

// Collects a program's output up to kAgentAusgabeGrenze bytes; what comes later is dropped.
class Ausgabesammler {
public:
    void anhaengen(const QByteArray& stueck);
    // Decoded as UTF-8, invalid sequences replaced.
    QString text() const;
    const QByteArray& daten() const { return daten_; }

private:
    QByteArray daten_;
};

// Runs `programm` with standard input and error on the null device, at most `zeitlimit` long.
// Exit code -1 with empty output when it cannot start; -1 with what it printed when it had to be
// stopped. Keeps the first kAgentAusgabeGrenze bytes.
AgentKommandoErgebnis agentProzessLauf(const AgentLaufUmgebung& lauf, const QString& programm,
                                       const QStringList& argumente, Duration zeitlimit,
                                       const QStringList& umgebung);

// Runs `programm` with the environment of codexUmgebung; none when it cannot start, overruns its
// limit or its output cannot be read. Output is kept while it holds at most
// kAgentAusgabeGrenze - 1 bytes (whole chunks), later chunks are read and dropped.
std::optional<AgentKommandoErgebnis> codexProzessLauf(const AgentLaufUmgebung& lauf, const QString& programm,
                                                      const QStringList& argumente, Duration zeitlimit);

// The first of `orte` that the spawner reports as an executable file.
std::optional<QString> agentProgrammFinden(const ProcessSpawner& spawner, const QStringList& orte);

// A tool's listing as a list of objects (see the accepted shapes in the source); none when it is
// not JSON of a known shape.
std::optional<QList<QJsonObject>> agentJSONEintraege(const QString& text);
// Every text inside a JSON value, depth first (object keys not included).
QStringList agentAlleTexte(const QJsonValue& wert);

} // namespace zv
