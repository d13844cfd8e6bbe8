import QtQuick
import ZelvanVoice.Components
import ZelvanVoice.Views

// One output-mode card: the coloured stage with a picture of the mode's panel on top, the foot
// with title, description, default marker and check circle below. The whole card is one button;
// it only reports `pick`.
Item {
    id: card

    property bool live: false
    property string title
    property string description
    property bool selected: false
    property bool deviates: false
    property SettingMarks marks: null
    property real radius: 16
    property real stageHeight: 122
    property real footInsetV: 16
    property real footInsetH: 18
    property real idleSaturation: 0.8
    // The colour saturation of the whole stage, its content included: full while selected.
    readonly property real stageSaturation: card.selected ? 1 : card.idleSaturation
    default property alias stageContent: stageSlot.data

    signal pick
    signal clicked

    implicitHeight: card.stageHeight + foot.implicitHeight
    Accessible.role: Accessible.RadioButton
    Accessible.name: card.title
    Accessible.description: card.description
    Accessible.checkable: true
    Accessible.checked: card.selected
    Accessible.onPressAction: card.clicked()
    onClicked: card.pick()

    Item {
        anchors.fill: parent

        // The pane's shadow falls outside the card: the material draws its shape inset by the
        // shadow's reach, so it stands out by that much on every side.
        ZVMaterial {
            id: pane

            anchors.fill: parent
            anchors.margins: -pane.margin
            style: ZVMaterial.Pane
            radius: card.radius
        }

        // Stage and foot, clipped to the card's rounded shape.
        Rectangle {
            id: shape

            anchors.fill: parent
            radius: card.radius
            color: "transparent"
            clip: true
            layer.enabled: true

            ModeStageField {
                id: stage

                objectName: "modeStage"
                width: parent.width
                height: card.stageHeight
                live: card.live
                saturation: card.stageSaturation
                Accessible.ignored: true
                clip: true

                Item {
                    id: stageSlot

                    anchors.fill: parent
                }
            }

            Item {
                id: foot

                y: card.stageHeight
                width: parent.width
                height: Math.max(implicitHeight, parent.height - card.stageHeight)
                implicitHeight: Math.max(footText.implicitHeight, 22) + 2 * card.footInsetV

                ZVMaterial {
                    anchors.fill: parent
                    style: ZVMaterial.Control
                    shadow: ZVMaterial.NoShadow
                }

                Column {
                    id: footText

                    x: card.footInsetH
                    y: card.footInsetV
                    width: Math.max(0, foot.width - 2 * card.footInsetH - 16 - 22)
                    spacing: 2

                    Row {
                        spacing: 8

                        ZVText {
                            anchors.verticalCenter: parent.verticalCenter
                            textStyle: ZVTextStyles.body.withSize(18).withWeight(ZVTextStyles.Semibold)
                            text: card.title
                        }

                        ZVDefaultMarker {
                            anchors.verticalCenter: parent.verticalCenter
                            marks: card.marks
                            deviates: card.deviates
                        }
                    }

                    ZVText {
                        width: footText.width
                        textStyle: ZVTextStyles.body.withSize(14).withWeight(ZVTextStyles.Light)
                        color: ZVEnv.palette.zvTextSecondary
                        wrapMode: Text.Wrap
                        text: card.description
                    }
                }

                ZVCheckCircle {
                    objectName: "modeCheck"
                    x: foot.width - card.footInsetH - 22
                    y: card.footInsetV
                    isOn: card.selected
                    size: 22
                }
            }
        }

        // The outline: 2 in the highlight while selected, else 1 in the ring.
        Rectangle {
            objectName: "modeOutline"
            anchors.fill: parent
            radius: card.radius
            color: "transparent"
            border.width: card.selected ? 2 : 1
            border.color: card.selected ? ZVEnv.palette.zvGlassHighlight : ZVEnv.palette.zvGlassRing
        }
    }

    // The whole card, corners included, is the click target; the stage's picture takes no input.
    MouseArea {
        objectName: "modeClickArea"
        anchors.fill: parent
        onClicked: card.clicked()
    }

    ZVHoverCursor {
    }
}
