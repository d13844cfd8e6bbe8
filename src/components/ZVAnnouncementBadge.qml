import QtQuick
import ZelvanVoice.Components

// The badge chip of an announcement page: the text on a half-transparent capsule under glass.
Item {
    id: chip

    property string text

    implicitWidth: label.implicitWidth + 34
    implicitHeight: label.implicitHeight + 18

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: Qt.rgba(ZVEnv.palette.zvAppBackground.r, ZVEnv.palette.zvAppBackground.g,
                       ZVEnv.palette.zvAppBackground.b, 0.5)
    }

    ZVMaterial {
        anchors.fill: parent
        anchors.margins: -margin
        style: ZVMaterial.Control
        capsule: true
    }

    ZVText {
        id: label

        anchors.centerIn: parent
        textStyle: ZVTextStyles.badge.withColor("zvTextSecondary")
        text: chip.text
    }
}
