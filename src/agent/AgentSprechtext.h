#pragma once
// Agent markdown turned into one line of speakable sentences, and the small text rules the
// read-aloud texts share. Lengths count characters; phrases come from the language's table.

#include <QString>

#include <optional>

namespace zv {

// Fenced code and tables become a short notice, marks of headings, quotes, lists, emphasis and
// code disappear, links keep their text, web addresses their host; every line ends a sentence.
QString agentMarkdownSprechtext(const QString& text, const std::optional<QString>& sprache);
// "?" and "!" removed inside inline code spans.
QString agentInlineCodeEntschaerfen(const QString& text);
// Trimmed, with "." appended unless it already ends a sentence (. ! ? : ; …).
QString agentSatzAbschliessen(const QString& text);
// At most `maximum` characters, cut after a late sentence end or else at a blank with "… ", and
// `suffix` added when cut.
QString agentAmSatzendeKuerzen(const QString& text, int maximum, const QString& suffix);
// The closing question of an agent's final message in speakable form, at most 600 characters.
std::optional<QString> agentSprechtextAusNachricht(const std::optional<QString>& text);

} // namespace zv
