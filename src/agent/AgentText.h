#pragma once
// Cleaning and shortening of every text that reaches agent mode from outside. Callers across
// agent mode must get identical results for identical input, so the rules here are exact.
//
// Two ways of counting: "characters" are user-perceived characters (grapheme clusters),
// "scalars" are Unicode scalar values. agentHartKuerzen counts scalars; the rest characters.
#include <QString>
#include <optional>

namespace zv {

// Drops control and invisible format characters; tab, VT and FF become a blank, CR a line feed.
QString agentTextBereinigen(const QString& text);
// The first paragraph (split at two line feeds) holding a letter, mark or digit, whitespace
// collapsed; else the whole text collapsed; nothing when that is empty.
std::optional<QString> agentErsterAbsatz(const QString& text);
// At most `limit` characters, cut at a late blank when there is one, with "…" appended when cut.
QString agentKuerzen(const QString& text, int limit);
// Cleaned, first paragraph, shortened; the empty text when nothing usable remains.
QString agentKurztext(const std::optional<QString>& text, int limit);
// The first `limit` scalars, no ellipsis.
std::optional<QString> agentHartKuerzen(const std::optional<QString>& text, int limit);
// Cleaned, each line's whitespace collapsed, runs of empty lines folded to one, shortened.
QString agentMehrzeiligBereinigen(const std::optional<QString>& text, int limit);

// Splits at White_Space, drops empty pieces and joins with single blanks.
QString agentWhitespaceZusammenfassen(const QString& text);
// Number of grapheme clusters.
int agentZeichenAnzahl(const QString& text);
// The first `count` grapheme clusters.
QString agentZeichenPraefix(const QString& text, int count);

// The short spoken version with which an agent closes its final message (its last paragraph,
// introduced by "Kurzfassung:"), cleaned and cut to 1200 characters; nothing when absent.
std::optional<QString> kurzfassungAbtrennen(const QString& text);

} // namespace zv
