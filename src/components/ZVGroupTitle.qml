import QtQuick
import QtQuick.Layouts
import ZelvanVoice.Components

// The heading above a group of rows, an optional count after it and a view at the line's end.
Item {
    id: root

    property string title
    // -1: no count.
    property int count: -1
    default property alias trailing: trailingSlot.data

    implicitWidth: row.implicitWidth + 24
    implicitHeight: row.implicitHeight

    RowLayout {
        id: row

        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        spacing: 8

        ZVText {
            Layout.alignment: Qt.AlignBaseline
            textStyle: ZVTextStyles.heading
            text: root.title
        }

        ZVText {
            objectName: "count"
            visible: root.count >= 0
            Layout.alignment: Qt.AlignBaseline
            textStyle: ZVTextStyles.note
            text: String(root.count)
        }

        Item {
            Layout.fillWidth: true
        }

        Item {
            id: trailingSlot

            implicitWidth: childrenRect.width
            implicitHeight: childrenRect.height
        }
    }
}
