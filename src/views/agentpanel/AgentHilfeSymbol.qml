import QtQuick
import ZelvanVoice.Components
import ZelvanVoice.Views

// A small help glyph whose text shows in the floating tooltip while hovered; it has no action.
Item {
    id: symbol

    property string hilfe
    readonly property bool hover: latch.hover

    implicitWidth: 14 + 8
    implicitHeight: 14 + 8
    Accessible.role: Accessible.StaticText
    Accessible.name: symbol.hilfe

    AgentKnopfHover {
        id: latch

        drinnen: hoverHandler.hovered
        pause: ZVEnv.hoverPause
    }

    HoverHandler {
        id: hoverHandler
    }

    ZVIconView {
        anchors.centerIn: parent
        icon: "zv-help"
        size: 14
        color: symbol.hover ? ZVEnv.palette.zvTextPrimary : ZVEnv.palette.zvTextSecondary
        Accessible.ignored: true
    }

    ZVFloatingTooltip {
        text: symbol.hilfe
    }
}
