import QtQuick
import QtQuick.Templates as T
import ZelvanVoice.Components

// The on/off switch: no label, the accent colour on its track when on, the pointing hand over
// it. A click flips `checked`; bind it to the caller's value.
T.Switch {
    id: control

    implicitWidth: 38
    implicitHeight: 22
    padding: 0
    hoverEnabled: true
    opacity: control.enabled ? 1 : 0.5

    ZVHoverCursor {
        active: control.enabled
    }

    indicator: Rectangle {
        implicitWidth: 38
        implicitHeight: 22
        radius: 11
        color: control.checked ? ZVEnv.palette.zvControlAccent : Qt.rgba(
                                     ZVEnv.palette.zvInkWash.r, ZVEnv.palette.zvInkWash.g,
                                     ZVEnv.palette.zvInkWash.b, 0.16)

        Behavior on color {
            ColorAnimation {
                duration: 150
            }
        }

        Rectangle {
            x: control.checked ? parent.width - width - 2 : 2
            y: 2
            width: 18
            height: 18
            radius: 9
            color: "white"
            border.color: Qt.rgba(0, 0, 0, 0.12)
            border.width: 0.5

            Behavior on x {
                NumberAnimation {
                    duration: 150
                    easing.type: Easing.InOutQuad
                }
            }
        }
    }

    // No label.
    contentItem: null
}
