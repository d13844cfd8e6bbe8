#pragma once
// The dictation shortcuts the user chose in the settings, as key signatures: the primary one, the
// second one while the tester interface shows it, and those of the quick dictionary, the
// assistant, the translation and the agent.

#include "editing/DictationShortcutKeys.h"

#include <optional>

namespace zv {

class SettingsStore;
struct DictationShortcut;

class SettingsShortcutKeys final : public DictationShortcutKeys {
public:
    // `settings` outlives this object.
    explicit SettingsShortcutKeys(const SettingsStore& settings) : settings_(settings) {}

    QSet<std::uint64_t> dictationShortcutSignatures() const override { return signaturesOf(settings_); }

    static QSet<std::uint64_t> signaturesOf(const SettingsStore& settings);
    // None for a shortcut without a key (modifier or Fn triggers).
    static std::optional<std::uint64_t> signature(const DictationShortcut& shortcut);

private:
    const SettingsStore& settings_;
};

} // namespace zv
