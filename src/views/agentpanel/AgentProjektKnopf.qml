import QtQuick
import ZelvanVoice.Components
import ZelvanVoice.Views

// The project name on a card's status line; a click toggles the project's mute. The name is the
// agent's text, shown as it comes and shortened in the middle.
ZVPlainButton {
    id: knopf

    property string name
    property bool stumm: false
    readonly property bool hover: latch.hover

    focusPolicy: Qt.NoFocus
    containmentMask: AgentDruckMaske {
        ziel: knopf
    }
    // From the name's own width: the row's width follows the button's.
    implicitWidth: label.implicitWidth + (knopf.stumm ? 4 + 12 : 0)
    implicitHeight: zeile.implicitHeight
    Accessible.role: Accessible.Button
    Accessible.name: knopf.name
    Accessible.description: qsTr("Projekt stummschalten")
    Accessible.onPressAction: knopf.clicked()

    AgentKnopfHover {
        id: latch

        drinnen: hoverHandler.hovered
        pause: ZVEnv.hoverPause
    }

    HoverHandler {
        id: hoverHandler
    }

    ZVHoverPlate {
        anchors.fill: parent
        anchors.leftMargin: -4
        anchors.rightMargin: -4
        radius: 6
        shown: knopf.hover
    }

    Row {
        id: zeile

        width: Math.min(implicitWidth, knopf.width)
        spacing: 4

        ZVText {
            id: label

            width: Math.min(implicitWidth, Math.max(0, knopf.width - (knopf.stumm ? 16 : 0)))
            anchors.verticalCenter: parent.verticalCenter
            textStyle: ZVTextStyles.caption
            color: knopf.hover ? ZVEnv.palette.zvTextPrimary : ZVEnv.palette.color(ZVTextStyles.caption.color)
            text: knopf.name
            maximumLineCount: 1
            elide: Text.ElideMiddle
        }

        ZVIconView {
            visible: knopf.stumm
            anchors.verticalCenter: parent.verticalCenter
            icon: "zv-volume-off"
            size: 12
            color: ZVEnv.palette.zvTextPrimary
        }
    }

    // The state for assistive technology: "Stumm" while the project is muted.
    readonly property string zugangsWert: knopf.stumm ? qsTr("Stumm") : ""
}
