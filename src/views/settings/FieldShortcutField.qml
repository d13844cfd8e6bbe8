import QtQuick
import ZelvanVoice.Components
import ZelvanVoice.Views

// The recorder of one field shortcut, bound to its setting.
HotkeyRecorderField {
    id: fieldControl

    property FieldShortcutFieldModel field: null

    recorder: fieldControl.field ? fieldControl.field.recorder : null
    shortcut: fieldControl.field ? fieldControl.field.shortcut : ({})
    hasShortcut: fieldControl.field !== null && fieldControl.field.hasShortcut
    emptyLabel: qsTr("Aufnehmen")
    clearable: true
    onCleared: {
        if (fieldControl.field)
            fieldControl.field.clear();
    }
}
