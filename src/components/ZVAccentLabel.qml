import QtQuick
import ZelvanVoice.Components

// A short accent-coloured statement with an optional icon in front. It is as wide as its text
// and wraps when that would be wider than `maximumWidth` (no limit by default). Assistive
// technology reads it as one static text.
Row {
    id: root

    property string text
    property string icon: ""
    property real maximumWidth: Infinity

    spacing: 8
    Accessible.role: Accessible.StaticText
    Accessible.name: root.text

    ZVIconView {
        visible: root.icon !== ""
        anchors.verticalCenter: parent.verticalCenter
        icon: root.icon
        size: 16
        color: ZVEnv.palette.zvAccent
    }

    ZVText {
        anchors.verticalCenter: parent.verticalCenter
        // The limit never comes from the row's own width: that follows this text, and a longer
        // text would wrap at the width of the one before.
        width: Math.min(implicitWidth, root.maximumWidth - (root.icon !== "" ? 24 : 0))
        textStyle: ZVTextStyles.caption.withWeight(ZVTextStyles.Medium).withColor("zvAccent")
        text: root.text
        Accessible.ignored: true
        wrapMode: Text.Wrap
    }
}
