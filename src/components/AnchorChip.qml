import QtQuick
import ZelvanVoice.Components

// Dictation goes into an anchored field named `label`: a dark pill with orange text, at most 150
// wide (the label is cut with an ellipsis); the full label is in the tooltip.
Rectangle {
    id: chip

    property string label
    readonly property string description: ZVKeyCaps.anchorDescription(chip.label)

    implicitWidth: Math.min(150, row.implicitWidth + 12)
    implicitHeight: labelText.implicitHeight + 4
    radius: 6
    color: ZVEnv.palette.zvChipFill
    Accessible.name: chip.description

    Row {
        id: row

        anchors.centerIn: parent
        spacing: 4

        ZVIconView {
            anchors.verticalCenter: parent.verticalCenter
            icon: "zv-cursor-text"
            size: 10
            color: ZVEnv.palette.zvChipText
        }

        ZVText {
            id: labelText

            objectName: "anchorLabel"
            anchors.verticalCenter: parent.verticalCenter
            // 150 less the padding, the icon and the gap.
            width: Math.min(implicitWidth, 150 - 12 - 10 - 4)
            textStyle: ZVTextStyles.badge.withSize(10)
            color: ZVEnv.palette.zvChipText
            text: chip.label
            maximumLineCount: 1
            elide: Text.ElideRight
        }
    }

    ZVIconHoverTooltip {
        text: chip.description
    }
}
