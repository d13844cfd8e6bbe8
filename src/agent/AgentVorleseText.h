#pragma once
// What is said when an inbox item is read aloud: the session's name, then a status phrase, the
// agent's summary, the short spoken version, or the message itself in speakable form, cut to a
// budget, with the offered options numbered in words.

#include "agent/AgentInboxItem.h"
#include "models/AgentSettings.h"

#include <QString>

#include <optional>

namespace zv {

class AgentVorleser;

QString agentVorleseText(const AgentInboxItem& item, const std::optional<QString>& sessionName, bool mehr,
                         AgentVorleseUmfang umfang, const std::optional<QString>& sprache,
                         const std::optional<QString>& kurzfassung);
QString agentStatusSatz(const AgentInboxItem& item, const std::optional<QString>& sprache);
// The announcement of scope `meldung`.
QString agentMeldungsText(const AgentInboxItem& item, const std::optional<QString>& sprache);
// Scope `kurz`, a finished turn without a summary of its own.
bool agentFertigOhneKurzfassung(const AgentInboxItem& item, AgentVorleseUmfang umfang);
// A finished or failed turn of Grok Build.
bool agentIstGrokZugende(const AgentInboxItem& item);
// The number word of 1 to 8; other numbers in digits.
QString agentOptionsZahlwort(int zahl, const std::optional<QString>& sprache);
// The text the item's language is detected from.
std::optional<QString> agentVorleseRohtext(const AgentInboxItem& item);
// The language agent speech uses for the item: the one the reader-aloud recognises in its text,
// else the interface's (also without a reader).
QString elementSprache(const AgentInboxItem& item, const AgentVorleser* vorleser);
// The language of a reply to the item: the one recognised in the answer itself, else the
// item's. Every reply path prefixes the answer in it.
QString replyLanguage(const AgentInboxItem& item, const QString& antwort, const AgentVorleser* vorleser);

} // namespace zv
