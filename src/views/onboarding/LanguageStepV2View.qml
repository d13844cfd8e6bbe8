import QtQuick
import ZelvanVoice.Components
import ZelvanVoice.Views

// The third step: which languages the user speaks, set straight in the settings with the
// shared language selector; "Weiter" is always open.
OnboardingLessonScaffold {
    id: view

    required property OnboardingFlowModel flow
    required property LanguageSelectorModel model

    step: view.flow.counterStep > 0 ? view.flow.counterStep : undefined
    total: view.flow.counterTotal
    hasBack: view.flow.hasBack
    onBack: view.flow.goBack()
    brand: OnboardingPage.Anchor
    alignsPracticeToHeadline: true
    configurationGap: 24
    practiceRise: 0
    overlaysNavigation: false
    fitsContentToViewport: false
    alignsToMicrophone: true
    headlineGuide: headline.y

    introduction: Column {
        width: parent ? parent.width : 0
        spacing: 16

        ZVText {
            width: parent.width
            textStyle: OnboardingStyles.kicker
            text: qsTr("Sprachen festlegen").toUpperCase()
        }

        ZVText {
            id: headline

            width: parent.width
            wrapMode: Text.Wrap
            textStyle: OnboardingStyles.headline
            text: qsTr("Welche Sprachen sprichst du?")
            Accessible.role: Accessible.Heading
        }

        Column {
            width: parent.width
            spacing: 16

            ZVText {
                width: parent.width
                wrapMode: Text.Wrap
                textStyle: OnboardingStyles.lead
                text: qsTr("Deine Sprachauswahl hilft, die Erkennung deiner meist diktierten Sprachen zu verbessern.")
            }

            ZVMarkdownText {
                width: parent.width
                markdown: qsTr("Diktieren kannst du trotzdem in über 60 Sprachen – und jederzeit wechseln, **sogar mitten im Diktat**, ganz ohne Umschalten.")
                size: 14.5
                weight: ZVTextStyles.Light
                strongWeight: ZVTextStyles.Semibold
                lineHeightMode: Text.FixedHeight
                lineHeight: OnboardingStyles.lead.textLineHeight
            }
        }
    }

    practice: OnboardingFloatingCard {
        width: parent ? parent.width : 0
        implicitHeight: selector.implicitHeight + 36 + 24

        LanguageSelector {
            id: selector

            x: 12
            y: 36
            width: parent.width - 24
            languages: view.model
        }
    }

    actions: ZVButton {
        objectName: "LanguageContinue"
        text: qsTr("Weiter")
        variant: ZVButtonStyle.Prominent
        size: ZVButtonStyle.Sm
        onClicked: view.flow.continueFromPage()
    }
}
