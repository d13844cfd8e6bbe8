import QtQuick
import ZelvanVoice.Components

// Put inside a view: once the pointer has rested on it for 0.175 s a bubble with `text` shows
// 40 above it, centred, until the pointer leaves. The bubble takes no clicks, and the view is
// raised above its siblings while it shows.
Item {
    id: tip

    property string text
    readonly property bool showing: timing.showTip

    anchors.fill: parent

    ZVHoverTip {
        id: timing

        hovered: hover.hovered
        paused: ZVEnv.hoverPause
    }

    HoverHandler {
        id: hover
    }

    Binding {
        target: tip.parent
        property: "z"
        value: timing.showTip ? 1 : 0
    }

    ZVTooltipBubble {
        id: bubble

        anchors.horizontalCenter: parent.horizontalCenter
        y: -40
        text: tip.text
        opacity: timing.showTip ? 1 : 0
        visible: opacity > 0

        Behavior on opacity {
            NumberAnimation {
                duration: 120
                easing.type: Easing.InOutQuad
            }
        }

        // The shadow under the bubble.
        Rectangle {
            z: -1
            anchors.fill: parent
            anchors.topMargin: 1
            anchors.bottomMargin: -1
            radius: parent.radius
            color: Qt.rgba(0, 0, 0, 0.22)
            opacity: 0.5
        }
    }
}
