import QtQuick
import ZelvanVoice.Components
import ZelvanVoice.Views

// One numbered answer option of an agent question: "3 · Ja", the number in the secondary colour.
// The label is the agent's text, shown as it comes and wrapped, never cut.
ZVPlainButton {
    id: knopf

    property int nummer
    property string label
    readonly property bool hover: latch.hover

    focusPolicy: Qt.NoFocus
    containmentMask: AgentDruckMaske {
        ziel: knopf
    }
    // From the texts' own widths: the row's width follows the button's.
    implicitWidth: nummerText.implicitWidth + labelText.implicitWidth + 24
    implicitHeight: text.implicitHeight + 16
    Accessible.role: Accessible.Button
    Accessible.name: knopf.nummer + " · " + knopf.label
    Accessible.onPressAction: knopf.clicked()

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
        anchors.fill: parent
        anchors.margins: -margin
        style: knopf.hover ? ZVMaterial.Selected : ZVMaterial.Control
        radius: 11
    }

    Row {
        id: text

        x: 12
        y: 8

        ZVText {
            id: nummerText

            textStyle: ZVTextStyles.label
            color: ZVEnv.palette.zvTextSecondary
            text: knopf.nummer + " · "
        }

        ZVText {
            id: labelText

            // From the button's width, not the row's: the row's width follows this text's.
            width: Math.min(implicitWidth, Math.max(0, knopf.width - 24 - nummerText.implicitWidth))
            textStyle: ZVTextStyles.label
            color: ZVEnv.palette.zvTextPrimary
            text: knopf.label
            wrapMode: Text.Wrap
        }
    }
}
