import QtQuick
import ZelvanVoice.Components
import ZelvanVoice.Views

// The microphone page of the first run: the introduction, and a card with the live level and the
// input picker, or what to do while microphone access is missing. "Mein Mikrofon funktioniert"
// always goes on.
OnboardingLessonScaffold {
    id: page

    required property OnboardingFlowModel flow
    required property OnboardingStepServices model

    step: page.flow.counterStep > 0 ? page.flow.counterStep : undefined
    total: page.flow.counterTotal
    hasBack: page.flow.hasBack
    onBack: page.flow.goBack()
    alignsPracticeToHeadline: false
    configurationGap: 24
    practiceRise: 0
    alignsToMicrophone: false
    fitsContentToViewport: false
    overlaysNavigation: false

    Component.onCompleted: stepModel.appear()
    Component.onDestruction: stepModel.disappear()

    MicTestStepModel {
        id: stepModel

        services: page.model
    }

    introduction: OnboardingMicrophoneIntroduction {
        width: parent ? parent.width : 0
        dictationMicName: stepModel.dictationMicName
    }

    practice: OnboardingFloatingCard {
        width: parent ? parent.width : 0
        height: card.height + 56

        Column {
            id: card

            x: 28
            y: 28
            width: parent.width - 56
            spacing: stepModel.authorized ? 24 : 12

            // With access: what to do, the level and the input.
            ZVAccentLabel {
                objectName: "MicTestPrompt"
                visible: stepModel.authorized
                anchors.horizontalCenter: parent.horizontalCenter
                text: qsTr("Sprich ein paar Worte.")
                icon: "zv-voice"
            }

            MicTestLevelBars {
                objectName: "MicTestBars"
                visible: stepModel.authorized
                x: 8
                width: card.width - 16
                height: 60
                count: 23
                source: stepModel.level
                fillTop: ZVEnv.palette.zvAccent
                fillBottom: ZVEnv.palette.zvAccentTop
            }

            ZVMenuPicker {
                objectName: "MicTestPicker"
                visible: stepModel.authorized
                anchors.horizontalCenter: parent.horizontalCenter
                labelCap: 280
                rows: stepModel.rows
                selection: stepModel.selection
                onPicked: value => stepModel.pick(value)
            }

            // Without access.
            ZVIconView {
                visible: !stepModel.authorized
                anchors.horizontalCenter: parent.horizontalCenter
                icon: "zv-warn"
                size: 24
                width: 24
                height: 24
                color: ZVEnv.palette.zvTextSecondary
            }

            ZVText {
                visible: !stepModel.authorized
                width: card.width
                horizontalAlignment: Text.AlignHCenter
                textStyle: OnboardingStyles.emphasis
                text: qsTr("Mikrofon-Zugriff fehlt")
            }

            ZVText {
                visible: !stepModel.authorized
                width: card.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                textStyle: OnboardingStyles.secondary
                text: stepModel.missingAccessText
            }

            ZVButton {
                objectName: "MicTestToPermissions"
                visible: !stepModel.authorized
                anchors.horizontalCenter: parent.horizontalCenter
                text: qsTr("Zu den Berechtigungen")
                variant: ZVButtonStyle.Neutral
                size: ZVButtonStyle.Sm
                onClicked: if (page.hasBack)
                               page.back()
            }
        }
    }

    actions: ZVButton {
        objectName: "MicTestContinue"
        text: qsTr("Mein Mikrofon funktioniert")
        variant: ZVButtonStyle.Prominent
        size: ZVButtonStyle.Sm
        onClicked: page.flow.continueFromPage()
    }
}
