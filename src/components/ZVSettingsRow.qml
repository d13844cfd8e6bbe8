import QtQuick
import ZelvanVoice.Components

// The standard settings row: title (with the default marker), an optional subtitle, and the
// control at the trailing end. With a control column width the controls of consecutive rows line
// up and the row aligns at the top.
Item {
    id: root

    property string title
    property string subtitle
    // The default marker after the title: the settings it follows, the setting, and an
    // optional deviation that decides alone.
    property SettingMarks marks: null
    property string setting
    property var deviates
    // < 0: the control keeps its own width and the row centres vertically.
    property real controlColumnWidth: -1
    default property alias control: controlSlot.data
    readonly property bool columned: root.controlColumnWidth >= 0
    // Title, a flexible space of at least 16 with 24 on each side, control.
    readonly property real titleWidth: Math.max(0, root.width - 24 - controlSlot.width - 64)
    readonly property real contentHeight: Math.max(titleBlock.height, controlSlot.height)

    implicitWidth: titleColumn.implicitWidth + controlSlot.width + 24 + 64
    implicitHeight: Math.max(48, root.contentHeight + 8)

    Item {
        id: titleBlock

        x: 12
        y: root.columned ? (root.height - root.contentHeight) / 2 : (root.height - height) / 2
        width: root.titleWidth
        // With a column, a one-line title sits centred in the top 39.
        height: Math.max(root.columned ? 39 : 0, titleColumn.implicitHeight)

        Column {
            id: titleColumn

            width: parent.width
            anchors.verticalCenter: parent.verticalCenter
            spacing: 4

            ZVMarkedRowTitle {
                title: root.title
                marks: root.marks
                setting: root.setting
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

    Item {
        id: controlSlot

        anchors.right: parent.right
        anchors.rightMargin: 12
        y: root.columned ? titleBlock.y : (root.height - height) / 2
        width: root.columned ? root.controlColumnWidth : childrenRect.width
        height: childrenRect.height
    }
}
