import QtQuick
import ZelvanVoice.Components
import ZelvanVoice.Views

// The window of the live pill: 360 × 96, centred 26 pt above the bottom of the screen under the
// pointer, never key, and every click passes through to the window underneath.
SchwebePanel {
    id: panel

    required property LivePillViewModel model
    // The stored appearance; the panel follows it like every window.
    property Appearance appearance: null

    objectName: "LivePillPanel"
    allDesktops: true
    // Its own name on the window system, apart from the application's menus and windows.
    title: "LivePillPanel"
    neverKey: true
    width: 360
    height: 96
    color: "transparent"
    ZVEnv.glassLayer: ZVEnv.Floating
    ZVEnv.requestedScheme: panel.appearance ? panel.appearance.requestedScheme : ZVEnv.System

    LivePill {
        anchors.fill: parent
        model: panel.model
    }
}
