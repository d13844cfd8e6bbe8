#pragma once
// Dictation shortcut keys that answer what a test put in them.

#include "editing/DictationShortcutKeys.h"

namespace zv::test {

struct FixedShortcutKeys final : DictationShortcutKeys {
    QSet<std::uint64_t> signatures;
    QSet<std::uint64_t> dictationShortcutSignatures() const override { return signatures; }
};

} // namespace zv::test
