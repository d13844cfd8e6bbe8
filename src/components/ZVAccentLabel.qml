import QtQuick
import ZelvanVoice.Components

// A short accent-coloured statement with an optional icon in front. It wraps when long.
Row {
    id: root

    property string text
    property string icon: ""

    spacing: 8

    ZVIconView {
        visible: root.icon !== ""
        anchors.verticalCenter: parent.verticalCenter
        icon: root.icon
        size: 16
        color: ZVEnv.palette.zvAccent
    }

    ZVText {
        anchors.verticalCenter: parent.verticalCenter
        width: root.width > 0 ? Math.min(implicitWidth, root.width - (root.icon !== "" ? 24 : 0)) : implicitWidth
        textStyle: ZVTextStyles.caption.withWeight(ZVTextStyles.Medium).withColor("zvAccent")
        text: root.text
        wrapMode: Text.Wrap
    }
}
