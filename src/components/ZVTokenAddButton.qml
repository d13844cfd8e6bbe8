import QtQuick
import ZelvanVoice.Components

// The face of an add chip (ZVToken with `isAddChip`): "+" and the label in a faint outline, the
// button that adds an entry.
ZVPlainButton {
    id: addButton

    property string label

    objectName: "addChip"
    text: addButton.label
    height: 30
    implicitWidth: addRow.implicitWidth + 20

    ZVHoverCursor {
        active: addButton.enabled
    }

    Item {
        anchors.fill: parent

        ZVHoverPlate {
            anchors.fill: parent
            radius: 8
            shown: addButton.hovered && addButton.enabled
        }

        Rectangle {
            anchors.fill: parent
            radius: 8
            color: "transparent"
            border.width: 1
            border.color: Qt.rgba(ZVEnv.palette.zvInkWash.r, ZVEnv.palette.zvInkWash.g, ZVEnv.palette.zvInkWash.b,
                                  0.18)
        }
    }

    Item {
        anchors.fill: parent

        Row {
            id: addRow

            anchors.centerIn: parent
            spacing: 6

            ZVText {
                textStyle: ZVTextStyles.label.withColor("zvTextSecondary")
                text: "+"
            }

            ZVText {
                textStyle: ZVTextStyles.label.withColor("zvTextSecondary")
                text: addButton.label
            }
        }
    }
}
