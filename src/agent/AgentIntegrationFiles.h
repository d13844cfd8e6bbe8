#pragma once
// Files the integration installers write into the agent support folder and into the agent
// tools' own folders: one atomic write that never follows a link, the companion copy, and the
// removals, which never follow links either.

#include "agent/wire/AgentSupportFiles.h"

#include <QByteArray>
#include <QString>

#include <expected>
#include <optional>

namespace zv {

enum class AgentDateiFehler : std::uint8_t {
    quelleFehlt, // the companion to copy does not exist or cannot be read
    verzeichnis, // the support folder could not be made safe
    schreiben,   // a file could not be written or moved into place
    rechte,      // permissions could not be set or are not what they must be
};

// Writes `bytes` to a new file "<folder of ziel>/<tempPrefix><UUID>" (created exclusively, never
// through a link) with `mode`, then renames it onto `ziel`. The temporary file is removed when
// anything fails.
bool agentDateiAtomarSchreiben(const QString& ziel, const QString& tempPrefix, const QByteArray& bytes,
                               unsigned mode);

// The companion shipped beside the program: "<program folder>/zelvan-agent".
QString agentHelferStandardQuelle();

// Puts a copy of the companion (`quelle`, else the program's own) at `ziel` inside `verzeichnis`
// (hardened to 0700) unless the copy there already has the source's size and a modification time
// less than a second apart. The copy is mode 0700 and carries the source's modification time.
// True when a new copy was put in place.
std::expected<bool, AgentDateiFehler> agentHelferKopieren(const QString& ziel, const QString& verzeichnis,
                                                          const std::optional<QString>& quelle);

// Removes the support folder with everything in it once nothing uses it; true when nothing is left
// at the path. A path that is not a directory of the user (a link, for one) is left alone: false.
bool agentSupportVerzeichnisRaeumen(const QString& verzeichnis);

// Removes a file or a link (never what a link points to); true when nothing is left at the path.
bool agentEintragEntfernen(const QString& pfad);
// Removes a folder tree without following any link in it (a link itself goes); failures ignored.
void agentBaumEntfernen(const QString& pfad);

// Path text to the file-system's bytes and back.
std::string agentNativ(const QString& pfad);

} // namespace zv
