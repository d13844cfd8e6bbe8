import QtQuick
import ZelvanVoice.Components

// Picks one value of a short list: side-by-side segments on a shared control surface, the chosen
// one on the selected material. `options` is a list of {value, label}; `selection` is the chosen
// value (bind it to the owner's state); a click reports `selected(value)`, and the owner stores it.
Item {
    id: control

    property var options: []
    property var selection

    signal selected(var value)

    implicitWidth: row.implicitWidth + 6
    implicitHeight: row.implicitHeight + 6

    ZVMaterial {
        anchors.fill: parent
        anchors.margins: -margin
        style: ZVMaterial.Control
        radius: 10
    }

    Row {
        id: row

        x: 3
        y: 3
        spacing: 2

        Repeater {
            // Each entry carries the control, so its segment can read the selection and report.
            model: control.options.map(option => ({
                        "value": option.value,
                        "label": option.label,
                        "owner": control
                    }))

            // Segments belong to positions: hover stays with the place, not the value.
            delegate: ZVPlainButton {
                id: segment

                required property var modelData
                required property int index
                readonly property bool active: segment.modelData.owner.selection === segment.modelData.value

                objectName: "segment" + segment.index
                // Read by its label.
                text: segment.modelData.label
                implicitHeight: 28
                // The label carries the 12 of padding on each side.
                implicitWidth: label.implicitWidth
                containmentMask: thumb
                onClicked: segment.modelData.owner.selected(segment.modelData.value)

                ZVHoverCursor {
                }

                Item {
                    anchors.fill: parent

                    ZVMaterial {
                        id: thumb

                        visible: segment.active
                        anchors.fill: parent
                        anchors.margins: -margin
                        style: ZVMaterial.Selected
                        radius: 8
                    }

                    ZVHoverPlate {
                        visible: !segment.active
                        anchors.fill: parent
                        radius: 8
                        shown: segment.hovered
                    }
                }

                ZVText {
                    id: label

                    anchors.fill: parent
                    leftPadding: 12
                    rightPadding: 12
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    textStyle: ZVTextStyles.label
                    color: segment.active ? ZVEnv.palette.zvTextPrimary : ZVEnv.palette.zvTextSecondary
                    text: segment.modelData.label
                    maximumLineCount: 1
                    elide: Text.ElideRight
                }
            }
        }
    }
}
