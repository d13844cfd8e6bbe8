#pragma once
// The service's view of one text module: the module it holds, or only a deletion marker. The
// routes read it off the wire; the library's store folds it into its local state.

#include "paste/TextModule.h"

#include <QUuid>

#include <variant>

namespace zv {

// The service's view of one module: the module it holds, or only a deletion marker.
namespace TextModuleServerStateCase {
struct Live {
    TextModule module;
    bool operator==(const Live&) const = default;
};
struct Deleted {
    QUuid id;
    int revision = 0;
    bool operator==(const Deleted&) const = default;
};
} // namespace TextModuleServerStateCase
using TextModuleServerState =
    std::variant<TextModuleServerStateCase::Live, TextModuleServerStateCase::Deleted>;

} // namespace zv
