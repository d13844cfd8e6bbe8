#pragma once
// Where the fields of a body source stand, for colouring and hit-testing in the body editor: the
// brackets, bars and default stars of every field, the units inside fields, and the whole range of
// each closed field, all in UTF-16 units. The scan only locates; the grammar is the parser's. Also
// the choice form's token: options written back as one escaped choice field. Pure.

#include "stores/TextModuleRules.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace zv {

struct SourceRange {
    qsizetype location = 0;
    qsizetype length = 0;
    qsizetype end() const { return location + length; }
    bool operator==(const SourceRange&) const = default;
};

struct FieldTokenScan {
    QList<SourceRange> markers;  // "[[", "]]", "|" and a default "*"
    QList<SourceRange> contents; // every other unit inside a field; an escape pair as one range
    QList<SourceRange> fields;   // every closed field, brackets included
    bool operator==(const FieldTokenScan&) const = default;
};

// Where a scan stands between two stretches of text: inside a field or not, and whether the next
// unit opens an option. Lets the body editor scan one paragraph at a time.
struct FieldScanState {
    bool inside = false;
    bool optionStart = false;
    qsizetype fieldStart = 0;
};

FieldTokenScan scanFieldTokens(const QString& text);
// Scans `text` from `state`, adding to `scan`; `state` is left where the text ends. Ranges are
// offset by `base`.
void scanFieldTokens(QStringView text, FieldScanState& state, FieldTokenScan& scan, qsizetype base = 0);

struct FieldHit {
    SourceRange range;
    TextModuleField field;
    bool operator==(const FieldHit&) const = default;
};
// The closed field under `index`, when its text parses as exactly one field.
std::optional<FieldHit> fieldAt(qsizetype index, const QString& text);

// The options, trimmed, empty ones left out, escaped and joined into one choice field, the default
// marked by "*"; none unless it parses back as exactly one choice with the same options.
std::optional<QString> buildChoiceToken(const QStringList& options, std::optional<int> preset);
// The field text alone, before that check; none with fewer than two options left.
std::optional<QString> choiceTokenText(const QStringList& options, std::optional<int> preset);

} // namespace zv
