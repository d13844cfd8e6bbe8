import QtQuick
import ZelvanVoice.Components
import ZelvanVoice.Views

// A card's labelled action: the main action filled, secondary ones on glass, both small.
ZVButton {
    id: pille

    enum Stil {
        Haupt,
        Glas
    }

    property int stil: AgentPille.Haupt
    property string symbol: ""
    property string titel

    variant: pille.stil === AgentPille.Haupt ? ZVButtonStyle.Prominent : ZVButtonStyle.Neutral
    size: ZVButtonStyle.Sm
    text: pille.titel
    leadingIcon: pille.symbol
    leadingIconSize: 14
    labelSpacing: 8
    focusPolicy: Qt.NoFocus
    containmentMask: AgentDruckMaske {
        ziel: pille
    }
    Accessible.role: Accessible.Button
    Accessible.name: pille.titel
    Accessible.onPressAction: pille.clicked()
}
