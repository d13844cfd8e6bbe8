import QtQuick
import QtQuick.Layouts
import ZelvanVoice.Components

// The title line of a screen or page: the title, and an optional view at the trailing end.
Item {
    id: root

    property string title
    default property alias trailing: trailingSlot.data

    implicitWidth: row.implicitWidth
    implicitHeight: Math.max(48, row.implicitHeight)

    RowLayout {
        id: row

        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        spacing: 16

        ZVText {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop
            textStyle: ZVTextStyles.screenTitle
            text: root.title
            wrapMode: Text.Wrap
        }

        Item {
            id: trailingSlot

            Layout.alignment: Qt.AlignTop
            implicitWidth: childrenRect.width
            implicitHeight: childrenRect.height
        }
    }
}
