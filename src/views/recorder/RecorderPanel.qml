import QtQuick
import ZelvanVoice.Components
import ZelvanVoice.Views

// The window of the notch recorder: 620 × 400 at the top centre of the recorder's screen, never
// key, on every desktop, transparent except for the pill.
SchwebePanel {
    id: panel

    required property RecorderViewModel model
    // The stored appearance; the panel follows it like every window.
    property Appearance appearance: null

    objectName: "RecorderPanel"
    allDesktops: true
    // Its own name on the window system, apart from the application's menus and windows.
    title: "RecorderPanel"
    neverKey: true
    width: 620
    height: 400
    color: "transparent"
    ZVEnv.glassLayer: ZVEnv.Floating
    ZVEnv.requestedScheme: panel.appearance ? panel.appearance.requestedScheme : ZVEnv.System

    RecorderView {
        anchors.fill: parent
        model: panel.model
    }
}
