import QtQuick
import ZelvanVoice.Components

// The glass hover plate: present always, visible while `shown`, fading in and out over 0.12 s.
// Lay it behind a row or a button with anchors.fill.
Item {
    id: plate

    property bool shown: false
    property bool emphasized: false
    property real radius: 10

    opacity: plate.shown ? 1 : 0

    Behavior on opacity {
        NumberAnimation {
            duration: 120
            easing.type: Easing.InOutQuad
        }
    }

    ZVMaterial {
        anchors.fill: parent
        anchors.margins: -margin
        kind: ZVMaterial.HoverPlate
        emphasized: plate.emphasized
        radius: plate.radius
    }
}
