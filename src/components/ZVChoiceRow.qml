import QtQuick
import ZelvanVoice.Components

// One option of a single-choice list: title, optional badge and description, optional content
// under it, and a check circle. A click anywhere on the row reports `picked`; choosing is the
// owner's work.
ZVPlainButton {
    id: row

    property string title
    property string desc
    property string titleBadge
    property bool selected: false
    property SettingMarks marks: null
    property string setting
    property var deviates
    property bool interactive: true
    default property alias bottomContent: bottomSlot.data
    readonly property bool hover: row.hovered && row.interactive

    signal picked

    enabled: row.interactive
    implicitWidth: titleLine.implicitWidth + 12 + 14 + 16 + 22
    implicitHeight: textColumn.implicitHeight + 24
    Accessible.role: Accessible.ListItem
    Accessible.name: row.title
    Accessible.description: row.desc
    Accessible.selected: row.selected
    containmentMask: surface
    onClicked: row.picked()

    ZVHoverCursor {
        active: row.interactive
    }

    Item {
        anchors.fill: parent

        ZVMaterial {
            id: surface

            visible: row.selected
            anchors.fill: parent
            anchors.margins: -margin
            style: ZVMaterial.Selected
            radius: 12
        }

        Rectangle {
            visible: !row.selected
            anchors.fill: parent
            radius: 12
            color: row.hover ? ZVEnv.palette.zvGlassFill : "transparent"
        }
    }

    Item {
        anchors.fill: parent

        Column {
            id: textColumn

            x: 12
            y: 12
            width: parent.width - 12 - 14 - 16 - 22
            spacing: 2

            Row {
                id: titleLine

                spacing: 8

                ZVText {
                    anchors.verticalCenter: parent.verticalCenter
                    textStyle: ZVTextStyles.bodyMedium
                    text: row.title
                }

                ZVBadge {
                    visible: row.titleBadge !== ""
                    anchors.verticalCenter: parent.verticalCenter
                    text: row.titleBadge
                    tone: ZVBadge.Neutral
                }

                ZVDefaultMarker {
                    anchors.verticalCenter: parent.verticalCenter
                    marks: row.marks
                    setting: row.setting
                    deviates: row.deviates
                }
            }

            ZVText {
                visible: row.desc !== ""
                width: parent.width
                textStyle: ZVTextStyles.note
                text: row.desc
                wrapMode: Text.Wrap
            }

            Item {
                id: bottomSlot

                width: parent.width
                height: childrenRect.height
            }
        }

        ZVCheckCircle {
            anchors.right: parent.right
            anchors.rightMargin: 14
            anchors.verticalCenter: parent.verticalCenter
            isOn: row.selected
            size: 22
        }
    }
}
