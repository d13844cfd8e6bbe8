#pragma once
// What a spoken text-module command turned out to be: a module to insert, a name that matched
// nothing, the module's name meant as plain text, or no clear answer.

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
    QString query;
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
