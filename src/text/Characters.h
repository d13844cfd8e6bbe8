#pragma once
// User-perceived characters (extended grapheme clusters) and the Unicode property tests the text
// rules make on them. A character is handed around as a view into its text; an empty view stands
// for "no character". The tests look at a character's first scalar.
//
// Walking a text segments it lazily, a chunk at a time, cutting only where a break is certain
// (between two plain letters or ASCII characters), so a rule that looks at the first or last
// word of a long text does not segment all of it.

#include <QString>
#include <QStringView>

#include <vector>

namespace zv::chars {

// The first Unicode scalar of a character (0 for an empty view).
char32_t firstScalar(QStringView character);

bool isLetter(QStringView character);      // Alphabetic
bool isNumber(QStringView character);      // any numeric type
bool isWhitespace(QStringView character);  // White_Space, line breaks included
bool isLineBreak(QStringView character);   // U+000A–U+000D, U+0085, U+2028, U+2029
bool isPunctuation(QStringView character); // general category P*
bool isSymbol(QStringView character);      // general category S*
// One scalar whose general category is a letter (L*), a mark (M*) or a number (N*).
bool isLetterMarkOrNumber(char32_t scalar);
// One scalar: its Uppercase / Lowercase property. Several: upper-casing leaves it and
// lower-casing changes it (lowercase: the reverse).
bool isUppercase(QStringView character);
bool isLowercase(QStringView character);

QStringView first(QStringView text);
QStringView last(QStringView text);
std::vector<QStringView> all(QStringView text);
qsizetype count(QStringView text);
// The first or the last `limit` characters of a text (all of it when it has no more); a cut never
// falls inside a character, so no surrogate pair or combining sequence is split.
QStringView prefix(QStringView text, qsizetype limit);
QStringView suffix(QStringView text, qsizetype limit);

// Yields the characters of a text one by one, from the start or from the end.
class Walk {
public:
    enum class Direction { Forward, Backward };
    explicit Walk(QStringView text, Direction direction = Direction::Forward);
    // The next character, or an empty view at the end.
    QStringView next();

private:
    void fill();

    QStringView text_;
    Direction direction_;
    qsizetype edge_; // forward: end of what is segmented; backward: its start
    std::vector<QStringView> pending_;
    std::size_t index_ = 0;
};

} // namespace zv::chars
