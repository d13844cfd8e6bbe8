import QtQuick
import ZelvanVoice.Components

// The arc that turns clockwise once per `period` over its faint track while a text is processed.
// A newly shown spinner starts at 0 degrees.
SpinnerArc {
    id: spinner

    property real size: 14
    property real period: 0.8

    implicitWidth: spinner.size
    implicitHeight: spinner.size

    NumberAnimation on angle {
        running: spinner.visible && spinner.Window.visibility !== Window.Hidden && spinner.Window.visibility !== Window.Minimized
        from: 0
        to: 360
        duration: spinner.period * 1000
        loops: Animation.Infinite
    }
}
