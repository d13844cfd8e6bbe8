import QtQuick
import ZelvanVoice.Components

// The dictation key or chord as a row of large key caps that light up and sink while held.
// `shortcut` is {keyCode, modifiers, isFnKey, display}.
Item {
    id: root

    property var shortcut: ({})
    property bool pressed: false
    property real capHeight: 50

    implicitWidth: row.implicitWidth
    implicitHeight: row.implicitHeight + 2
    Accessible.role: Accessible.StaticText
    Accessible.name: ZVKeyCaps.accessibilityLabel(root.shortcut)

    Row {
        id: row

        spacing: 8
        y: root.pressed ? 2 : 0
        Accessible.ignored: true

        Behavior on y {
            NumberAnimation {
                duration: 120
                easing.type: Easing.OutQuad
            }
        }

        // qmllint disable unqualified
        Repeater {
            model: ZVKeyCaps.caps(root.shortcut)

            ZVKeycap {
                id: cap

                required property var modelData

                kind: cap.modelData.kind
                text: cap.modelData.text
                compact: false
                capHeight: root.capHeight
                anchors.verticalCenter: parent ? parent.verticalCenter : undefined

                Rectangle {
                    anchors.fill: parent
                    radius: 12
                    color: "transparent"
                    border.width: 2
                    border.color: ZVEnv.palette.zvAccent
                    opacity: root.pressed ? 0.8 : 0

                    Behavior on opacity {
                        NumberAnimation {
                            duration: 120
                            easing.type: Easing.OutQuad
                        }
                    }
                }
            }
        }
        // qmllint enable unqualified
    }
}
