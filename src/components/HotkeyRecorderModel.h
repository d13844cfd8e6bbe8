#pragma once
// The logic of the click-to-record shortcut field: its own capture controller, the conflict of a
// candidate with the caller's other shortcuts, the status text while recording and the field's
// size. The caller provides the other shortcuts (asked anew for every candidate) and receives
// accepted shortcuts through `captured`.

#include "components/HotkeyCaptureController.h"
#include "stores/SettingsStore.h"

#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>
#include <vector>

namespace zv {

// The caller's other shortcuts a candidate must not collide with.
class ShortcutConflictSource {
public:
    virtual ~ShortcutConflictSource() = default;
    virtual std::vector<ShortcutEntry> otherShortcuts() const = 0;
};

class HotkeyRecorderModel : public QObject, private ShortcutConflictCheck {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("a shortcut field makes its recorder")
    Q_PROPERTY(zv::HotkeyCaptureController* controller READ controller CONSTANT)
    Q_PROPERTY(QString statusText READ statusText NOTIFY statusChanged)
    Q_PROPERTY(bool statusIsRejection READ statusIsRejection NOTIFY statusChanged)

public:
    HotkeyRecorderModel(DictationShortcut::Slot slot, const ShortcutConflictSource& others,
                        KeyCaptureSource* source = nullptr, QObject* parent = nullptr);

    HotkeyCaptureController* controller() { return &controller_; }
    QString statusText() const;
    bool statusIsRejection() const { return !controller_.rejectedDisplay().isEmpty(); }

    // Wires the controller and starts recording.
    Q_INVOKABLE void beginRecording();
    // The field left the screen.
    Q_INVOKABLE void stop() { controller_.stop(); }

    std::optional<DictationShortcut::Conflict> conflictFor(const DictationShortcut& candidate) const;
    std::optional<DictationShortcut::Conflict> conflictOf(const DictationShortcut& candidate) const override {
        return conflictFor(candidate);
    }
    static std::optional<DictationShortcut::Conflict> conflictAmong(const DictationShortcut& candidate,
                                                                    DictationShortcut::Slot slot,
                                                                    const std::vector<ShortcutEntry>& others);

    // Width at rest or while recording: 300 with an action label, 136 when compact at rest, else 180.
    static int fieldWidth(bool hasActionLabel, bool compact, bool recording);
    static int fieldHeight(bool neutral) { return neutral ? 39 : 32; }
    static int cornerRadius(bool neutral) { return neutral ? 14 : 9; }
    Q_INVOKABLE int widthFor(bool hasActionLabel, bool compact, bool recording) const {
        return fieldWidth(hasActionLabel, compact, recording);
    }
    Q_INVOKABLE int heightFor(bool neutral) const { return fieldHeight(neutral); }
    Q_INVOKABLE int radiusFor(bool neutral) const { return cornerRadius(neutral); }

Q_SIGNALS:
    // The recorded shortcut, for the owner to store.
    void captured(const zv::DictationShortcut& shortcut);
    void statusChanged();

private:
    DictationShortcut::Slot slot_;
    const ShortcutConflictSource& others_;
    HotkeyCaptureController controller_;
};

// A stored shortcut as the shortcut fields show it: none while it has neither a key code nor the
// Fn key.
std::optional<DictationShortcut> shortcutFieldValue(const DictationShortcut& stored);
// {keyCode, modifiers, isFnKey, display} for the key caps; empty for none.
QVariantMap shortcutFieldMap(const std::optional<DictationShortcut>& shortcut);

} // namespace zv
