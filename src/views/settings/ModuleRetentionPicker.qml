import QtQuick
import ZelvanVoice.Components
import ZelvanVoice.Views

// How long the module's dictations stay on this device, or that they follow the general
// retention. A shorter keeping asks for a confirmation first.
ZVMenuPicker {
    id: picker

    required property ModuleSettingsModel pickers

    objectName: "moduleRetentionPicker"
    labelCap: 280
    rows: picker.pickers.retentionRows
    selection: picker.pickers.retentionSelection
    onPicked: value => picker.pickers.pickRetention(value)
}
