#pragma once
// The alphabetical glossary: entries grouped by an index letter ("A" … "Z", then "#"), in one
// column or two of balanced height, and the letter rail beside it, which marks the group at the
// top of the visible area and jumps to a group on a click.

#include <QCollator>
#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace zv::glossary {

// "A" … "Z".
const QStringList& alphabet();

// The index letter of a text: its first character without case and accents, "A" … "Z", or "#"
// for everything else (digits, symbols, other scripts, ß, blank texts).
QString indexLetter(const QString& text);

struct Group {
    QString letter;
    std::vector<int> items; // indices into the keys, in display order
    bool operator==(const Group&) const = default;
};

// The groups of `keys`: sorted by `collator` (stable), "A" … "Z" then "#", no empty group.
std::vector<Group> groups(const QStringList& keys, const QCollator& collator);

// Where two columns split: the k with the lowest taller column; on a tie the largest.
int balancedSplit(const std::vector<double>& weights);

// The grid is never lower than the rail beside it: 420 with a "#" group, 405 without.
double minimumHeight(bool hasHash);

// What the grid reports to its rail: its letters, its top and each group block's vertical span,
// in one coordinate space (y grows downward).
struct Span {
    double minY = 0;
    double maxY = 0;
    bool operator==(const Span&) const = default;
};
struct RailState {
    QStringList letters;
    std::optional<double> top;
    QHash<QString, Span> groups;
    bool operator==(const RailState&) const = default;
};

// A letter chosen on the rail; it stays current until the user scrolls more than 24 away from
// where the jump landed, or its group goes.
struct Pin {
    QString letter;
    std::optional<double> landedTop;
    bool operator==(const Pin&) const = default;
};

constexpr double kPinRelease = 24;
constexpr double kCurrentLine = 12;

// The pin after a new report.
std::optional<Pin> pinAfter(const std::optional<Pin>& pin, const RailState& state);
// The marked letter for the top edge of the visible area.
std::optional<QString> currentLetter(const RailState& state, const std::optional<Pin>& pin,
                                     double viewportTop);
// The marks the rail draws: "A" … "Z", and "#" when the glossary has that group.
QStringList railLetters(const RailState& state);

} // namespace zv::glossary
