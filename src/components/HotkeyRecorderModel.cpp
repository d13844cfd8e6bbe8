#include "components/HotkeyRecorderModel.h"

#include <QCoreApplication>

namespace zv {

HotkeyRecorderModel::HotkeyRecorderModel(DictationShortcut::Slot slot, const ShortcutConflictSource& others,
                                         KeyCaptureSource* source, QObject* parent)
    : QObject(parent), slot_(slot), others_(others) {
    if (source)
        controller_.setSource(*source);
    connect(&controller_, &HotkeyCaptureController::captured, this, &HotkeyRecorderModel::captured);
    connect(&controller_, &HotkeyCaptureController::rejectionChanged, this,
            &HotkeyRecorderModel::statusChanged);
    connect(&controller_, &HotkeyCaptureController::isRecordingChanged, this,
            &HotkeyRecorderModel::statusChanged);
}

QString HotkeyRecorderModel::statusText() const {
    const QString shown = controller_.rejectedDisplay();
    if (shown.isEmpty())
        return QCoreApplication::translate("HotkeyRecorderField", "Taste drücken … (Esc bricht ab)");
    if (controller_.rejectedSideless())
        return QCoreApplication::translate("HotkeyRecorderField", "Tastatur meldet die Seite nicht: %1")
            .arg(shown);
    if (const auto conflict = controller_.rejectedConflict()) {
        return *conflict == DictationShortcut::Conflict::fnOverlap
                   ? QCoreApplication::translate("HotkeyRecorderField",
                                                 "Menütaste überschneidet sich mit einem anderen Kürzel: %1")
                         .arg(shown)
                   : QCoreApplication::translate("HotkeyRecorderField", "Bereits anders belegt: %1")
                         .arg(shown);
    }
    return QCoreApplication::translate("HotkeyRecorderField", "Dieser Shortcut ist nicht erlaubt: %1")
        .arg(shown);
}

void HotkeyRecorderModel::beginRecording() {
    controller_.setConflictCheck(this);
    controller_.start();
}

std::optional<DictationShortcut::Conflict>
HotkeyRecorderModel::conflictFor(const DictationShortcut& candidate) const {
    return conflictAmong(candidate, slot_, others_.otherShortcuts());
}

std::optional<DictationShortcut::Conflict>
HotkeyRecorderModel::conflictAmong(const DictationShortcut& candidate, DictationShortcut::Slot slot,
                                   const std::vector<ShortcutEntry>& others) {
    std::optional<DictationShortcut::Conflict> first;
    for (const auto& [other, otherSlot] : others) {
        const auto conflict = candidate.conflict(other, slot, otherSlot);
        if (conflict == DictationShortcut::Conflict::duplicate)
            return conflict;
        if (conflict && !first)
            first = conflict;
    }
    return first;
}

int HotkeyRecorderModel::fieldWidth(bool hasActionLabel, bool compact, bool recording) {
    if (hasActionLabel)
        return 300;
    return compact && !recording ? 136 : 180;
}

std::optional<DictationShortcut> shortcutFieldValue(const DictationShortcut& stored) {
    if (!stored.keyCode && !stored.isFnKey)
        return std::nullopt;
    return stored;
}

QVariantMap shortcutFieldMap(const std::optional<DictationShortcut>& shortcut) {
    if (!shortcut)
        return {};
    QVariantMap map{{QStringLiteral("modifiers"), qulonglong(shortcut->modifiers)},
                    {QStringLiteral("isFnKey"), shortcut->isFnKey},
                    {QStringLiteral("display"), shortcut->display}};
    if (shortcut->keyCode)
        map.insert(QStringLiteral("keyCode"), int(*shortcut->keyCode));
    return map;
}

} // namespace zv
