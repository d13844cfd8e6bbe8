#pragma once
// Value types of the field layer.

#include "platform/accessibility/Accessibility.h"

#include <QSet>
#include <QString>

#include <compare>
#include <cstdint>
#include <optional>

namespace zv {

// How the focused element was found: the desktop's own answer whose process matches the front
// application (`direct`), or the front application's focused element (`application`).
enum class PasteFocusSource { direct, application };

// A selection as the field reports it: a character range, or indexes obtained from text markers.
struct SelectionPosition {
    enum class Kind { range, marker };
    Kind kind = Kind::range;
    std::int64_t first = 0;  // location, or start index
    std::int64_t second = 0; // length, or end index
    bool operator==(const SelectionPosition&) const = default;
};

struct MarkerOffset {
    std::int64_t raw = 0;
    auto operator<=>(const MarkerOffset&) const = default;
};

struct MarkerSelection {
    std::int64_t start = 0;
    std::int64_t end = 0;
    std::optional<QString> text;
    bool operator==(const MarkerSelection&) const = default;
};

struct LiveOutputField {
    AXElement element;
    PasteFocusSource source = PasteFocusSource::direct;
    bool isField = false; // the role is known and is not a web area
    bool operator==(const LiveOutputField&) const = default;
};

namespace roles {
const QSet<QString>& editable();
const QSet<QString>& singleLine();
const QSet<QString>& control();
const QSet<QString>& button();
const QSet<QString>& nonText();
const QSet<QString>& nonField();
} // namespace roles

} // namespace zv
