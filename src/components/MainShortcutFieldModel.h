#pragma once
// The fields of the main shortcuts (dictation, assistant, translation, and the agent mode's key
// that opens the oldest open message): each binds a
// recorder to its setting and checks a new key against every other configured shortcut, taken
// from the settings at the moment of each attempt. A cleared shortcut is stored as the empty one.

#include "components/HotkeyRecorderModel.h"

#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>
#include <vector>

namespace zv {

class SettingsStore;

class MainShortcutFieldModel : public QObject, public ShortcutConflictSource {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the application object makes the main shortcut fields")
    Q_PROPERTY(zv::HotkeyRecorderModel* recorder READ recorder CONSTANT FINAL)
    // {keyCode, modifiers, isFnKey, display} for the key caps; empty when no shortcut is set.
    Q_PROPERTY(QVariantMap shortcut READ shortcutMap NOTIFY shortcutChanged FINAL)
    Q_PROPERTY(bool hasShortcut READ hasShortcut NOTIFY shortcutChanged FINAL)

public:
    // `secondary`: the tester's second dictation key, which may be unset.
    enum class Kind { dictation, assistant, translation, agent, secondary };

    MainShortcutFieldModel(SettingsStore& settings, Kind kind, KeyCaptureSource* source = nullptr);

    HotkeyRecorderModel* recorder() { return &recorder_; }
    // The stored shortcut; none for the empty shortcut.
    std::optional<DictationShortcut> shortcut() const;
    QVariantMap shortcutMap() const;
    bool hasShortcut() const { return shortcut().has_value(); }
    // Stores a shortcut; none stores the empty shortcut.
    void setShortcut(const std::optional<DictationShortcut>& shortcut);
    Q_INVOKABLE void clear() { setShortcut(std::nullopt); }

    // The other shortcuts a new one is checked against, in order.
    std::vector<ShortcutEntry> otherShortcuts() const override;

Q_SIGNALS:
    void shortcutChanged();

private:
    const DictationShortcut& stored() const;

    SettingsStore& settings_;
    Kind kind_;
    HotkeyRecorderModel recorder_;
};

// The three fields, for the views.
class MainShortcutFields : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the application object makes the main shortcut fields")
    Q_PROPERTY(zv::MainShortcutFieldModel* dictation READ dictation CONSTANT FINAL)
    Q_PROPERTY(zv::MainShortcutFieldModel* assistant READ assistant CONSTANT FINAL)
    Q_PROPERTY(zv::MainShortcutFieldModel* translation READ translation CONSTANT FINAL)
    Q_PROPERTY(zv::MainShortcutFieldModel* agent READ agent CONSTANT FINAL)
    Q_PROPERTY(zv::MainShortcutFieldModel* secondary READ secondary CONSTANT FINAL)

public:
    explicit MainShortcutFields(SettingsStore& settings, KeyCaptureSource* source = nullptr);

    MainShortcutFieldModel* dictation() { return &dictation_; }
    MainShortcutFieldModel* assistant() { return &assistant_; }
    MainShortcutFieldModel* translation() { return &translation_; }
    MainShortcutFieldModel* agent() { return &agent_; }
    MainShortcutFieldModel* secondary() { return &secondary_; }

private:
    MainShortcutFieldModel dictation_;
    MainShortcutFieldModel assistant_;
    MainShortcutFieldModel translation_;
    MainShortcutFieldModel agent_;
    MainShortcutFieldModel secondary_;
};

} // namespace zv
