import QtQuick
import ZelvanVoice.Components

// The on/off switch: no label, the accent colour on its track when on, the pointing hand over
// it. A click flips `checked`; bind it to the caller's value (ZVSwitch draws and handles it).
ZVSwitch {
    id: control

    Accessible.role: Accessible.CheckBox
    Accessible.checkable: true
    Accessible.checked: control.checked
    Accessible.onToggleAction: control.click()
    Accessible.onPressAction: control.click()
}
