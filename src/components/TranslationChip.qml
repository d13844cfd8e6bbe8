import QtQuick
import ZelvanVoice.Components

// Live translation is on, into `targetCode` (or paused in a specialty module): a dark pill with
// orange text; its meaning is the tooltip and the accessible name.
Rectangle {
    id: chip

    property string targetCode
    property bool paused: false
    readonly property string label: ZVKeyCaps.translationText(chip.targetCode, chip.paused)
    readonly property string description: ZVKeyCaps.translationDescription(chip.targetCode, chip.paused)

    implicitWidth: text.implicitWidth + 12
    implicitHeight: text.implicitHeight + 4
    radius: 6
    color: ZVEnv.palette.zvChipFill
    Accessible.name: chip.description

    ZVText {
        id: text

        anchors.centerIn: parent
        textStyle: ZVTextStyles.badge.withSize(10)
        color: ZVEnv.palette.zvChipText
        text: chip.label
    }

    ZVIconHoverTooltip {
        text: chip.description
    }
}
