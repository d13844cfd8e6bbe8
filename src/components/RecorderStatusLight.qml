import QtQuick
import ZelvanVoice.Components

// The status dot of the recorder and the live pill (StatusLightState decides its colour); slow
// with `pulsesWhenSlow`, it breathes between full and 55 % opacity in the accent colour.
Item {
    id: light

    property int phase: 0
    property bool micLive: false
    property string session
    property bool lightVisible: false
    property bool closing: false
    property real size: 7
    property color overrideColor: "transparent"
    property bool hasOverride: false
    property bool pulsesWhenSlow: false
    // Below 1 on the idle card of a stage, which draws its picture less saturated.
    property real saturation: 1
    readonly property alias lightState: lightModel

    implicitWidth: light.size
    implicitHeight: light.size

    StatusLightState {
        id: lightModel

        phase: light.phase
        micLive: light.micLive
        session: light.session
        lightVisible: light.lightVisible
        closing: light.closing
        overrideColor: light.overrideColor
        hasOverride: light.hasOverride
        pulsesWhenSlow: light.pulsesWhenSlow
        reduceMotion: light.ZVEnv.reduceMotion
        accentColor: light.ZVEnv.palette.zvAccent
        saturation: light.saturation
    }

    Rectangle {
        id: dot

        objectName: "statusDot"
        anchors.centerIn: parent
        width: light.size
        height: light.size
        radius: light.size / 2
        color: lightModel.showsPulse ? lightModel.pulseColor : lightModel.color
        opacity: lightModel.showsPulse ? 1 - 0.45 * dot.breath : 1

        property real breath

        SequentialAnimation on breath {
            running: lightModel.showsPulse && light.Window.visibility !== Window.Hidden && light.Window.visibility !== Window.Minimized
            loops: Animation.Infinite

            NumberAnimation {
                from: 0
                to: 1
                duration: 750
                easing.type: Easing.InOutQuad
            }

            NumberAnimation {
                from: 1
                to: 0
                duration: 750
                easing.type: Easing.InOutQuad
            }
        }
    }
}
