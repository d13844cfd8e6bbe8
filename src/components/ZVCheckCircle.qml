import QtQuick
import ZelvanVoice.Components

// A round on/off mark: a filled accent circle with a white check, or a faint ring.
Item {
    id: root

    property bool isOn: false
    property real size: 22
    readonly property real checkSize: root.size * 15 / 22
    readonly property real ringWidth: root.size * 1.5 / 22

    implicitWidth: root.size
    implicitHeight: root.size

    Rectangle {
        visible: root.isOn
        anchors.centerIn: parent
        width: root.size
        height: root.size
        radius: root.size / 2
        color: ZVEnv.palette.zvSelectionAccent

        ZVIconView {
            anchors.centerIn: parent
            icon: "zv-check"
            size: root.checkSize
            color: "white"
        }
    }

    Rectangle {
        visible: !root.isOn
        anchors.centerIn: parent
        width: root.size
        height: root.size
        radius: root.size / 2
        color: "transparent"
        border.width: root.ringWidth
        border.color: Qt.rgba(ZVEnv.palette.zvInkWash.r, ZVEnv.palette.zvInkWash.g,
                              ZVEnv.palette.zvInkWash.b, 0.22)
    }
}
