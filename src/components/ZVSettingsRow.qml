import QtQuick
import QtQuick.Layouts
import ZelvanVoice.Components

// The standard settings row: title (with the default marker), an optional subtitle, and the
// control at the trailing end. With a control column width the controls of consecutive rows line
// up and the row aligns at the top.
Item {
    id: root

    property string title
    property string subtitle
    property bool testerUIActive: false
    property bool deviates: false
    // < 0: the control keeps its own width and the row centres vertically.
    property real controlColumnWidth: -1
    default property alias control: controlSlot.data
    readonly property bool columned: root.controlColumnWidth >= 0

    implicitWidth: row.implicitWidth + 24
    implicitHeight: Math.max(48, row.implicitHeight + 8)

    RowLayout {
        id: row

        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 24

        Item {
            Layout.fillWidth: true
            Layout.alignment: root.columned ? Qt.AlignTop : Qt.AlignVCenter
            implicitWidth: titleColumn.implicitWidth
            implicitHeight: Math.max(root.columned ? 39 : 0, titleColumn.implicitHeight)

            Column {
                id: titleColumn

                width: parent.width
                anchors.verticalCenter: parent.verticalCenter
                spacing: 4

                ZVMarkedRowTitle {
                    title: root.title
                    testerUIActive: root.testerUIActive
                    deviates: root.deviates
                }

                ZVText {
                    visible: root.subtitle !== ""
                    width: Math.min(600, parent.width)
                    textStyle: ZVTextStyles.note
                    text: root.subtitle
                    wrapMode: Text.Wrap
                }
            }
        }

        // The flexible space between title and control (the title column takes the rest).
        Item {
            Layout.preferredWidth: 16
        }

        Item {
            id: controlSlot

            Layout.alignment: root.columned ? Qt.AlignTop : Qt.AlignVCenter
            implicitWidth: root.columned ? root.controlColumnWidth : childrenRect.width
            implicitHeight: childrenRect.height
        }
    }
}
