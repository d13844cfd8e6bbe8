import QtQuick
import QtQuick.Layouts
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
    property bool deviates: false
    property bool testerUIActive: false
    property bool interactive: true
    default property alias bottomContent: bottomSlot.data
    readonly property bool hover: row.hovered && row.interactive

    signal picked

    enabled: row.interactive
    implicitWidth: content.implicitWidth + 26
    implicitHeight: content.implicitHeight + 24
    Accessible.role: Accessible.ListItem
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

        RowLayout {
            id: content

            anchors.fill: parent
            anchors.leftMargin: 12
            anchors.rightMargin: 14
            anchors.topMargin: 12
            anchors.bottomMargin: 12
            spacing: 16

            Column {
                Layout.fillWidth: true
                spacing: 2

                Row {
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
                        testerUIActive: row.testerUIActive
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
                    implicitHeight: childrenRect.height
                    height: implicitHeight
                }
            }

            ZVCheckCircle {
                isOn: row.selected
                size: 22
            }
        }
    }
}
