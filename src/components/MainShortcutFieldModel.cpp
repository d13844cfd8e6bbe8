#include "components/MainShortcutFieldModel.h"

#include "stores/SettingsStore.h"

namespace zv {

namespace detail_MainShortcutFieldModel {

DictationShortcut::Slot slotOf(MainShortcutFieldModel::Kind kind) {
    switch (kind) {
    case MainShortcutFieldModel::Kind::dictation:
    case MainShortcutFieldModel::Kind::secondary:
        return DictationShortcut::Slot::dictation;
    case MainShortcutFieldModel::Kind::assistant:
        return DictationShortcut::Slot::assistant;
    case MainShortcutFieldModel::Kind::agent:
        return DictationShortcut::Slot::agent;
    case MainShortcutFieldModel::Kind::translation:
        break;
    }
    return DictationShortcut::Slot::translation;
}

} // namespace detail_MainShortcutFieldModel

MainShortcutFieldModel::MainShortcutFieldModel(SettingsStore& settings, Kind kind, KeyCaptureSource* source)
    : settings_(settings), kind_(kind),
      recorder_(detail_MainShortcutFieldModel::slotOf(kind), *this, source) {
    QObject::connect(&recorder_, &HotkeyRecorderModel::captured, this,
                     [this](const DictationShortcut& captured) { setShortcut(captured); });
    const auto changed = kind == Kind::dictation   ? &SettingsStore::primaryShortcutChanged
                         : kind == Kind::assistant ? &SettingsStore::assistantShortcutChanged
                         : kind == Kind::agent     ? &SettingsStore::agentShortcutChanged
                         : kind == Kind::secondary ? &SettingsStore::secondaryShortcutChanged
                                                   : &SettingsStore::translationShortcutChanged;
    connect(&settings_, changed, this, &MainShortcutFieldModel::shortcutChanged);
}

const DictationShortcut& MainShortcutFieldModel::stored() const {
    static const DictationShortcut none;
    switch (kind_) {
    case Kind::dictation:
        return settings_.primaryShortcut();
    case Kind::secondary:
        return settings_.secondaryShortcut() ? *settings_.secondaryShortcut() : none;
    case Kind::assistant:
        return settings_.assistantShortcut();
    case Kind::agent:
        return settings_.agentShortcut();
    case Kind::translation:
        break;
    }
    return settings_.translationShortcut();
}

std::optional<DictationShortcut> MainShortcutFieldModel::shortcut() const {
    return shortcutFieldValue(stored());
}

QVariantMap MainShortcutFieldModel::shortcutMap() const {
    return shortcutFieldMap(shortcut());
}

void MainShortcutFieldModel::setShortcut(const std::optional<DictationShortcut>& shortcut) {
    const DictationShortcut value = shortcut.value_or(DictationShortcut{});
    switch (kind_) {
    case Kind::secondary:
        // The second key is optional: clearing it stores none.
        settings_.setSecondaryShortcut(shortcut);
        break;
    case Kind::dictation:
        settings_.setPrimaryShortcut(value);
        break;
    case Kind::assistant:
        settings_.setAssistantShortcut(value);
        break;
    case Kind::agent:
        settings_.setAgentShortcut(value);
        break;
    case Kind::translation:
        settings_.setTranslationShortcut(value);
        break;
    }
}

std::vector<ShortcutEntry> MainShortcutFieldModel::otherShortcuts() const {
    using Slot = DictationShortcut::Slot;
    const std::optional<DictationShortcut> secondary =
        settings_.testerUIActive() ? settings_.secondaryShortcut() : std::nullopt;
    std::vector<ShortcutEntry> entries;
    switch (kind_) {
    case Kind::dictation:
        entries = {{secondary, Slot::dictation},
                   {settings_.quickDictionaryShortcut(), Slot::quickDictionary},
                   {settings_.assistantShortcut(), Slot::assistant},
                   {settings_.agentShortcut(), Slot::agent},
                   {settings_.translationShortcut(), Slot::translation}};
        break;
    case Kind::assistant:
        entries = {{settings_.primaryShortcut(), Slot::dictation},
                   {secondary, Slot::dictation},
                   {settings_.quickDictionaryShortcut(), Slot::quickDictionary},
                   {settings_.agentShortcut(), Slot::agent},
                   {settings_.translationShortcut(), Slot::translation}};
        break;
    case Kind::translation:
        entries = {{settings_.primaryShortcut(), Slot::dictation},
                   {secondary, Slot::dictation},
                   {settings_.quickDictionaryShortcut(), Slot::quickDictionary},
                   {settings_.assistantShortcut(), Slot::assistant},
                   {settings_.agentShortcut(), Slot::agent}};
        break;
    case Kind::secondary:
        entries = {{settings_.primaryShortcut(), Slot::dictation},
                   {settings_.quickDictionaryShortcut(), Slot::quickDictionary},
                   {settings_.assistantShortcut(), Slot::assistant},
                   {settings_.agentShortcut(), Slot::agent},
                   {settings_.translationShortcut(), Slot::translation}};
        break;
    case Kind::agent:
        entries = {{settings_.primaryShortcut(), Slot::dictation},
                   {secondary, Slot::dictation},
                   {settings_.quickDictionaryShortcut(), Slot::quickDictionary},
                   {settings_.assistantShortcut(), Slot::assistant},
                   {settings_.translationShortcut(), Slot::translation}};
        break;
    }
    for (const ShortcutEntry& entry : settings_.fieldShortcutEntries(true))
        entries.push_back(entry);
    return entries;
}

MainShortcutFields::MainShortcutFields(SettingsStore& settings, KeyCaptureSource* source)
    : dictation_(settings, MainShortcutFieldModel::Kind::dictation, source),
      assistant_(settings, MainShortcutFieldModel::Kind::assistant, source),
      translation_(settings, MainShortcutFieldModel::Kind::translation, source),
      agent_(settings, MainShortcutFieldModel::Kind::agent, source),
      secondary_(settings, MainShortcutFieldModel::Kind::secondary, source) {}

} // namespace zv
