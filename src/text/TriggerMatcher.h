#pragma once
// Finds a spoken trigger phrase at the start or the end of a recognised text, tolerating the
// recogniser's capitalisation, punctuation between the words and the Cyrillic spellings it may
// produce for the wake words. Answers which list the phrase came from, the phrase, and the text
// without it. Stateless; any thread.

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace zv {

struct TriggerMatch {
    enum class Kind { quick, dialog };
    Kind kind = Kind::quick;
    QString matched;      // the phrase in its normalised form (or the variant that matched)
    QString strippedText; // the rest of the text, first character upper-cased; empty when nothing is left
    bool operator==(const TriggerMatch&) const = default;
};

namespace TriggerMatcher {

enum class Position { prefix, suffix };

std::optional<TriggerMatch> match(const QString& text, const QStringList& quick, const QStringList& dialog,
                                  const QList<Position>& positions);
// The other written forms of a normalised phrase, through the wake-word spellings.
QStringList variants(const QString& phrase);
// The range (start, length in UTF-16 units) of the phrase at the start or end of `text`.
std::optional<std::pair<qsizetype, qsizetype>> phraseRange(const QString& phrase, const QString& text,
                                                           Position position);

QString trimLeadingEdge(QStringView text);
QString trimTrailingEdge(QStringView text);
QString capitalizeFirst(QStringView text);

} // namespace TriggerMatcher
} // namespace zv
