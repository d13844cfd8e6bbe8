#pragma once
// Spoken commands in a dictated segment of the voice round, and the sentence-end test the spoken
// texts share. The recognisers work on what the speech service returns: capitalised and
// punctuated text. A command that ends a longer dictation counts only as a sentence of its own.
// Texts are compared in canonical composition (NFC); lengths and positions count characters.

#include "agent/AgentInboxItem.h"

#include <QList>
#include <QString>

#include <optional>

namespace zv {

enum class AgentKommandowort { senden, verwerfen, wiederholen, ja, alles, warte, pause, ueberspringen };

// Lower-cased, white space, punctuation and symbols trimmed from both ends, inner white space
// collapsed to single blanks.
QString agentSprechNormalform(const QString& text);
// The command the whole text names, or none.
std::optional<AgentKommandowort> agentKommandowortErkennen(const QString& text);
// Whether a sentence ends at character `position`.
bool agentIstSatzende(const QString& text, qsizetype position);

struct AgentPauseBefehl {
    std::optional<QString> rest; // what was dictated before the pause request
    bool senden = false;
    bool operator==(const AgentPauseBefehl&) const = default;
};
// A pause request that ends the text.
std::optional<AgentPauseBefehl> agentPauseErkennen(const QString& text);
// The dictated text before a closing sentence that is the send word.
std::optional<QString> agentSendenAmSchluss(const QString& text);
// false for a clear yes, true for a clear no, none when unclear.
std::optional<bool> agentJaNeinErkennen(const QString& text);
// The option the text names by its label or its number.
std::optional<AgentAuswahl> agentOptionErkennen(const QString& text, const QList<AgentAuswahl>& optionen);

class AgentZeichenfolge;
namespace agentSatz {
// The sentence-end test on an already split text.
bool istSatzende(const AgentZeichenfolge& z, qsizetype i);
} // namespace agentSatz

} // namespace zv
