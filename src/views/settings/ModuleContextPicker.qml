import QtQuick
import ZelvanVoice.Components
import ZelvanVoice.Views

// Which of the module's contexts applies.
ZVMenuPicker {
    id: picker

    required property ModuleSettingsModel pickers

    objectName: "moduleContextPicker"
    labelCap: 280
    rows: picker.pickers.contextRows
    selection: picker.pickers.contextSelection
    onPicked: value => picker.pickers.pickContext(value)
}
