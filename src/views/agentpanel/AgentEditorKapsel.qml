import QtQuick
import ZelvanVoice.Components
import ZelvanVoice.Views

// The answer editor's capsule: control material in a rounded rectangle of radius 22 without
// shadow, with a 1 pt accent border that fades in over 0.25 s while the answer is recorded.
Item {
    id: kapsel

    property bool aufnahme: false
    default property alias inhalt: ablage.data

    implicitWidth: ablage.childrenRect.width
    implicitHeight: ablage.childrenRect.height

    ZVMaterial {
        anchors.fill: parent
        anchors.margins: -margin
        style: ZVMaterial.Control
        radius: 22
        shadow: ZVMaterial.NoShadow
    }

    Item {
        id: ablage

        anchors.fill: parent
    }

    Rectangle {
        objectName: "AgentEditorKapselRand"
        anchors.fill: parent
        radius: 22
        color: "transparent"
        border.width: 1
        border.color: ZVEnv.palette.zvAccent
        opacity: kapsel.aufnahme ? 1 : 0

        Behavior on opacity  {
            enabled: !ZVEnv.reduceMotion

            NumberAnimation {
                duration: 250
                easing.type: Easing.InOutQuad
            }
        }
    }
}
