#pragma once
// What a spoken text-module command turned out to be: a module to insert, a name that matched
// none, the module name meant as plain text, a name that fits several modules, or too unsure a
// match to act on.

#include "paste/TextModule.h"

#include <QString>

#include <variant>

namespace zv {

namespace TextModuleCommandCase {
struct Hit {
    TextModule module;
    bool operator==(const Hit&) const = default;
};
struct NotFound {
    QString query; // empty: no name followed the command word
    bool operator==(const NotFound&) const = default;
};
struct Literal {
    QString text;
    bool operator==(const Literal&) const = default;
};
struct Ambiguous {
    bool operator==(const Ambiguous&) const = default;
};
struct Unsure {
    bool operator==(const Unsure&) const = default;
};
} // namespace TextModuleCommandCase

using TextModuleCommand =
    std::variant<TextModuleCommandCase::Hit, TextModuleCommandCase::NotFound, TextModuleCommandCase::Literal,
                 TextModuleCommandCase::Ambiguous, TextModuleCommandCase::Unsure>;

} // namespace zv
