import QtQuick
import ZelvanVoice.Components

// A row of the place step: the title, then the control at the trailing end, centred vertically.
Item {
    id: row

    property string title
    default property alias control: controlSlot.data

    implicitHeight: Math.max(label.implicitHeight, controlSlot.height)

    ZVText {
        id: label

        anchors.verticalCenter: parent.verticalCenter
        width: Math.max(0, row.width - controlSlot.width - 28)
        text: row.title
        wrapMode: Text.Wrap
    }

    Item {
        id: controlSlot

        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        width: childrenRect.width
        height: childrenRect.height
    }
}
