import QtQuick
import ZelvanVoice.Components

// A sheet-like rounded surface behind a block of content, by surface theme. It does not clip.
Item {
    id: root

    property real cornerRadius: 16
    default property alias content: contentSlot.data

    implicitWidth: contentSlot.childrenRect.width
    implicitHeight: contentSlot.childrenRect.height

    ZVMaterial {
        anchors.fill: parent
        anchors.margins: -margin
        kind: ZVMaterial.Document
        radius: root.cornerRadius
    }

    Item {
        id: contentSlot

        anchors.fill: parent
    }
}
