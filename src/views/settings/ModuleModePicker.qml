import QtQuick
import ZelvanVoice.Components
import ZelvanVoice.Views

// The module's mode: "Adaptiv" or always this module.
ZVSegmentedControl {
    id: picker

    required property ModuleSettingsModel pickers

    objectName: "moduleModePicker"
    options: picker.pickers.modeOptions
    selection: picker.pickers.modeSelection
    onSelected: value => picker.pickers.pickMode(value)
}
