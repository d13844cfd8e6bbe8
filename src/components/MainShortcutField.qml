import QtQuick
import ZelvanVoice.Components

// The field of one of the three main shortcuts, bound to its setting.
HotkeyRecorderField {
    id: main

    property MainShortcutFieldModel field: null

    recorder: main.field ? main.field.recorder : null
    shortcut: main.field ? main.field.shortcut : ({})
    hasShortcut: main.field !== null && main.field.hasShortcut
    emptyLabel: qsTr("Aufnehmen")
    clearable: true
    onCleared: {
        if (main.field)
            main.field.clear();
    }
}
