import QtQuick
import ZelvanVoice.Components
import ZelvanVoice.Views

// The small round status indicator of the cards and the recording labels. A pulsing dot fades
// between full and 0.45 opacity (0.7 s each way); with reduced motion, or not pulsing, it is drawn
// still, with a faint halo when `ring` is set. Colour and size change without animation.
Item {
    id: dot

    property color farbe: ZVEnv.palette.zvAccent
    property bool pulsierend: false
    property real groesse: 8
    property bool ring: false
    readonly property bool pulst: dot.pulsierend && !ZVEnv.reduceMotion

    implicitWidth: dot.groesse
    implicitHeight: dot.groesse
    Accessible.ignored: true

    Rectangle {
        objectName: "AgentStatusDotHalo"
        visible: !dot.pulst
        anchors.centerIn: parent
        width: dot.groesse + 8
        height: dot.groesse + 8
        radius: width / 2
        color: ZVEnv.palette.zvInkWash
        opacity: dot.ring ? 0.08 : 0
    }

    AgentPulsPunkt {
        anchors.centerIn: parent
        farbe: dot.farbe
        groesse: dot.groesse
        pulsierend: dot.pulst
    }
}
