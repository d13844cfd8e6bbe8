import QtQuick
import ZelvanVoice.Components

// A square button with a plus sign; its surface turns to the selected material on hover.
ZVPlainButton {
    id: control

    property real size: 30

    implicitWidth: control.size
    implicitHeight: control.size
    Accessible.name: qsTr("Hinzufügen")

    ZVHoverCursor {
    }

    background: ZVMaterial {
        style: control.hovered ? ZVMaterial.Selected : ZVMaterial.Control
        radius: 11
    }

    contentItem: Item {
        ZVIconView {
            anchors.centerIn: parent
            icon: "zv-plus"
            size: 16
            color: ZVEnv.palette.zvTextPrimary
        }
    }
}
