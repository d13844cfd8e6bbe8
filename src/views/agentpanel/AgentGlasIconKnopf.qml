import QtQuick
import ZelvanVoice.Components
import ZelvanVoice.Views

// The linter of this Qt version does not follow ids into inline components and delegates;
// they resolve at run time.
// qmllint disable unqualified

// The agent panel's round 28 pt icon button. `glas` sits on the selected material with the
// glyph always primary; `nackt` shows the glass hover plate while hovered or active. `gefuellt`
// draws a small filled square instead of the icon (the stop glyph of a running recording). The
// help text is the accessibility label and, with `mitTooltip`, the floating tooltip.
ZVPlainButton {
    id: knopf

    enum Stil {
        Glas,
        Nackt
    }

    property string symbol
    property bool aktiv: false
    property bool gefuellt: false
    property int stil: AgentGlasIconKnopf.Glas
    property string hilfe
    property bool mitTooltip: false
    readonly property bool hover: latch.hover
    readonly property color vordergrund: knopf.stil === AgentGlasIconKnopf.Glas || knopf.aktiv || (knopf.hover && knopf.enabled) ? ZVEnv.palette.zvTextPrimary : ZVEnv.palette.zvTextSecondary

    implicitWidth: 28
    implicitHeight: 28
    // On top of the plain style's own dimming.
    opacity: knopf.enabled ? 1.0 : 0.55 * 0.45
    focusPolicy: Qt.NoFocus
    containmentMask: AgentDruckMaske {
        ziel: knopf
        form: kreis
    }
    Accessible.role: Accessible.Button
    Accessible.name: knopf.hilfe
    Accessible.onPressAction: knopf.clicked()

    QtObject {
        id: kreis

        function contains(point: point): bool {
            const dx = point.x - knopf.width / 2;
            const dy = point.y - knopf.height / 2;
            return dx * dx + dy * dy <= (knopf.width / 2) * (knopf.width / 2);
        }
    }

    AgentKnopfHover {
        id: latch

        drinnen: hoverHandler.hovered
        pause: ZVEnv.hoverPause
    }

    HoverHandler {
        id: hoverHandler
    }

    ZVHoverCursor {
        active: knopf.enabled
    }

    ZVMaterial {
        visible: knopf.stil === AgentGlasIconKnopf.Glas
        anchors.fill: parent
        anchors.margins: -margin
        style: ZVMaterial.Selected
        capsule: true
    }

    ZVHoverPlate {
        visible: knopf.stil === AgentGlasIconKnopf.Nackt
        anchors.fill: parent
        radius: knopf.width / 2
        shown: knopf.aktiv || (knopf.hover && knopf.enabled)
    }

    Rectangle {
        visible: knopf.gefuellt
        anchors.centerIn: parent
        width: 9
        height: 9
        radius: 2
        color: knopf.vordergrund
    }

    ZVIconView {
        visible: !knopf.gefuellt
        anchors.centerIn: parent
        icon: knopf.symbol
        size: 14
        color: knopf.vordergrund
    }

    Loader {
        anchors.fill: parent
        active: knopf.mitTooltip

        sourceComponent: ZVFloatingTooltip {
            text: knopf.hilfe
        }
    }
}
