import QtQuick
import ZelvanVoice.Components
import ZelvanVoice.Views

// A stand-in card until the full session card is in place: the session's title and message.
Item {
    id: karte

    required property var modelData
    required property AgentPanelViewModel view

    implicitHeight: spalte.implicitHeight + 32

    ZVMaterial {
        anchors.fill: parent
        anchors.margins: -margin
        style: karte.view.highlighted === karte.modelData.itemId ? ZVMaterial.Prominent : ZVMaterial.Selected
        radius: 16
    }

    Column {
        id: spalte

        x: 16
        y: 16
        width: karte.width - 32
        spacing: 6

        ZVText {
            width: spalte.width
            textStyle: ZVTextStyles.label
            text: karte.modelData.titel
            maximumLineCount: 1
            elide: Text.ElideRight
        }

        ZVText {
            width: spalte.width
            textStyle: karte.view.kleinStil
            color: ZVEnv.palette.zvTextPrimary
            text: karte.modelData.essenz
            wrapMode: Text.Wrap
            maximumLineCount: 4
            elide: Text.ElideRight
        }
    }
}
