import QtQuick
import ZelvanVoice.Components

// A 6-point accent dot that pulses while something is being worked on: from 0.85 to full size
// and from 0.35 to full opacity in 0.6 s and back, for as long as it is shown. With reduced
// motion it stands still at full size and opacity.
Item {
    id: dot

    readonly property bool reduceMotion: ZVEnv.reduceMotion
    property real phase: 0

    implicitWidth: 6
    implicitHeight: 6

    Rectangle {
        objectName: "thinkingDot"
        anchors.fill: parent
        radius: 3
        color: ZVEnv.palette.zvAccent
        opacity: dot.reduceMotion ? 1 : 0.35 + 0.65 * dot.phase
        scale: dot.reduceMotion ? 1 : 0.85 + 0.15 * dot.phase
    }

    SequentialAnimation {
        running: dot.visible && dot.Window.visibility !== Window.Hidden && dot.Window.visibility !== Window.Minimized && !dot.reduceMotion
        loops: Animation.Infinite

        NumberAnimation {
            target: dot
            property: "phase"
            from: 0
            to: 1
            duration: 600
            easing.type: Easing.InOutQuad
        }

        NumberAnimation {
            target: dot
            property: "phase"
            from: 1
            to: 0
            duration: 600
            easing.type: Easing.InOutQuad
        }
    }
}
