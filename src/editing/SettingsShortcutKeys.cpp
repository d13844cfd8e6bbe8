#include "editing/SettingsShortcutKeys.h"

#include "models/DictationShortcut.h"
#include "stores/SettingsStore.h"

#include <vector>

namespace zv {

std::optional<std::uint64_t> SettingsShortcutKeys::signature(const DictationShortcut& shortcut) {
    if (!shortcut.keyCode)
        return std::nullopt;
    return ((shortcut.modifiers & 0xFFFF0000ULL) << 16) | std::uint64_t(*shortcut.keyCode);
}

QSet<std::uint64_t> SettingsShortcutKeys::signaturesOf(const SettingsStore& settings) {
    QSet<std::uint64_t> out;
    std::vector<std::optional<DictationShortcut>> shortcuts{settings.primaryShortcut()};
    if (settings.testerUIActive())
        shortcuts.push_back(settings.secondaryShortcut());
    shortcuts.push_back(settings.quickDictionaryShortcut());
    shortcuts.push_back(settings.assistantShortcut());
    shortcuts.push_back(settings.translationShortcut());
    shortcuts.push_back(settings.agentShortcut());
    for (const auto& shortcut : shortcuts)
        if (shortcut)
            if (const auto found = signature(*shortcut))
                out.insert(*found);
    return out;
}

} // namespace zv
