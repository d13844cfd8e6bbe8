import QtQuick
import ZelvanVoice.Components
import ZelvanVoice.Views

// A text-only button with an optional leading icon, for the panel's secondary actions.
ZVButton {
    id: knopf

    property string symbol: ""
    property string titel

    variant: ZVButtonStyle.Text
    size: ZVButtonStyle.Sm
    text: knopf.titel
    leadingIcon: knopf.symbol
    leadingIconSize: 14
    labelSpacing: 8
    focusPolicy: Qt.NoFocus
    containmentMask: AgentDruckMaske {
        ziel: knopf
    }
    Accessible.role: Accessible.Button
    Accessible.name: knopf.titel
    Accessible.onPressAction: knopf.clicked()
}
