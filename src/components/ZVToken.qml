import QtQuick
import ZelvanVoice.Components

// A chip for one entry of a short list: its label with an optional remove button, or, with an
// add action, a chip that is itself the button to add an entry ("+" before the label).
Item {
    id: chip

    property string label
    // An add chip reports `addClicked`; a regular chip with `canRemove` shows the remove button,
    // which reports `removeClicked` (an add chip never does).
    property bool isAddChip: false
    property bool canRemove: false
    property string removalTooltip: qsTr("Entfernen")
    readonly property bool removable: !chip.isAddChip && chip.canRemove

    signal addClicked
    signal removeClicked

    implicitWidth: chip.isAddChip ? addLoader.implicitWidth : regular.implicitWidth
    implicitHeight: 30

    // Only an add chip makes its button.
    Loader {
        id: addLoader

        active: chip.isAddChip
        visible: chip.isAddChip

        // The linter of this Qt version does not see the file's ids inside an inline
        // component; they resolve at run time.
        // qmllint disable unqualified
        sourceComponent: ZVPlainButton {
            id: addButton

            objectName: "addChip"
            height: 30
            implicitWidth: addRow.implicitWidth + 20
            onClicked: chip.addClicked()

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
                    border.color: Qt.rgba(ZVEnv.palette.zvInkWash.r, ZVEnv.palette.zvInkWash.g,
                                          ZVEnv.palette.zvInkWash.b, 0.18)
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
                        text: chip.label
                    }
                }
            }
        }
        // qmllint enable unqualified
    }

    Item {
        id: regular

        visible: !chip.isAddChip
        height: 30
        implicitWidth: 10 + label.implicitWidth + (chip.removable ? 6 + 18 + 6 : 10)

        ZVMaterial {
            anchors.fill: parent
            anchors.margins: -margin
            style: ZVMaterial.Control
            radius: 8
        }

        ZVText {
            id: label

            x: 10
            anchors.verticalCenter: parent.verticalCenter
            textStyle: ZVTextStyles.label
            text: chip.label
        }

        ZVIconButton {
            objectName: "removeChip"
            visible: chip.removable
            x: label.x + label.implicitWidth + 6
            anchors.verticalCenter: parent.verticalCenter
            size: 18
            glyphSize: 12
            washed: false
            strongOnHover: true
            iconName: "zv-x"
            tooltip: chip.removalTooltip
            onActivated: chip.removeClicked()
        }
    }
}
