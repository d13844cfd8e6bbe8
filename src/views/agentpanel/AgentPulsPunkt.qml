import QtQuick
import ZelvanVoice.Components
import ZelvanVoice.Views

// The dot itself, centred and round at any size; while `pulsierend` its opacity runs from 1 to
// 0.45 and back, 1.4 s a cycle, ease-in-ease-out, for as long as it is shown.
Rectangle {
    id: punkt

    property color farbe
    property real groesse: 8
    property bool pulsierend: false

    width: punkt.groesse
    height: punkt.groesse
    radius: punkt.groesse * 0.5
    color: punkt.farbe

    SequentialAnimation on opacity  {
        running: punkt.pulsierend && punkt.visible && punkt.Window.visibility !== Window.Hidden && punkt.Window.visibility !== Window.Minimized
        loops: Animation.Infinite
        onRunningChanged: {
            if (!running)
                punkt.opacity = 1;
        }

        NumberAnimation {
            from: 1.0
            to: 0.45
            duration: 700
            easing.type: Easing.InOutQuad
        }

        NumberAnimation {
            from: 0.45
            to: 1.0
            duration: 700
            easing.type: Easing.InOutQuad
        }
    }
}
