#pragma once
// Sentences of an agent's message, its closing question, and the text a spoken reply reaches the
// agent with (a prefix naming the product and quoting the agent's question). Positions and
// lengths count characters.

#include <QString>
#include <QStringList>

#include <optional>

namespace zv {

// Whether a sentence ends at `position` because closing quotes or brackets follow "?" or "!".
bool agentSchlusszeichenSatzende(const QString& text, qsizetype position);
// The sentences, trimmed, in text order; pieces of punctuation and blanks only are dropped.
QStringList agentSaetze(const std::optional<QString>& text);
// The last sentence that really asks something (not a quoted question, not a lone word before
// further sentences), trimmed of quotes, brackets and emphasis.
std::optional<QString> agentSchlussfrage(const std::optional<QString>& text);

// The quote for a reply: the closing question of the primary text, else of the secondary one,
// else the primary text's first sentence; at most 160 characters.
std::optional<QString> agentAntwortZitat(const std::optional<QString>& primaer,
                                         const std::optional<QString>& sekundaer);
// The end of a long text, at most 160 characters, starting after a sentence end when one is near.
std::optional<QString> agentZitatKuerzen(const std::optional<QString>& text);
// The reply as the agent receives it: the prefix (English for "en", else German), the answer cut to
// 8000 characters.
QString agentAntwortText(const QString& antwort, const std::optional<QString>& zitat,
                         const std::optional<QString>& sprache);

class AgentZeichenfolge;
namespace agentSatz {
bool istSchlusszeichenSatzende(const AgentZeichenfolge& z, qsizetype i);
} // namespace agentSatz

} // namespace zv
