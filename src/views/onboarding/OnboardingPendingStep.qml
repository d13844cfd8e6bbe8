import QtQuick
import ZelvanVoice.Components
import ZelvanVoice.Views

// The page of a step whose own page this build does not have: the counter, back and "Weiter".
OnboardingPage {
    id: view

    required property OnboardingFlowModel flow

    step: view.flow.counterStep > 0 ? view.flow.counterStep : undefined
    total: view.flow.counterTotal
    hasBack: view.flow.hasBack
    onBack: view.flow.goBack()

    actions: ZVButton {
        objectName: "PendingContinue"
        text: qsTr("Weiter")
        variant: ZVButtonStyle.Prominent
        size: ZVButtonStyle.Sm
        onClicked: view.flow.continueFromPage()
    }
}
