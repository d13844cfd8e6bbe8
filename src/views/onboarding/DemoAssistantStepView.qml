import QtQuick
import ZelvanVoice.Components
import ZelvanVoice.Views

// The assistant lesson of the first run: a sample message to select and change by voice with the
// wake word; hints for a missing selection or wake word; beside it the wake word and the
// assistant key. "Loslegen" unlocks with the first assistant result.
OnboardingLessonScaffold {
    id: page

    required property OnboardingFlowModel flow
    required property OnboardingStepServices model
    property OnboardingTryField tryField: null

    step: page.flow.counterStep > 0 ? page.flow.counterStep : undefined
    total: page.flow.counterTotal
    hasBack: page.flow.hasBack
    onBack: page.flow.goBack()
    alignsPracticeToHeadline: true
    configurationGap: 64
    practiceRise: 0
    contentTopInset: 48
    alignsToMicrophone: false
    fitsContentToViewport: false
    overlaysNavigation: true

    Component.onCompleted: stepModel.appear()

    DemoAssistantStepModel {
        id: stepModel

        services: page.model
        onResetText: text => {
            if (page.tryField)
                page.tryField.text = text;
        }
        onFocusField: {
            if (page.tryField)
                page.tryField.forceActiveFocus();
        }
    }

    introduction: OnboardingAssistantIntroduction {
        width: parent ? parent.width : 0
        leadMarkdown: stepModel.leadMarkdown

        shortcut: OnboardingKeys {
            shortcut: stepModel.dictationField ? stepModel.dictationField.shortcut : ({})
            pressed: false
            capHeight: 36
        }
    }

    practice: Item {
        width: parent ? parent.width : 0
        height: stepModel.showsAccessibilityStage ? axSurface.height : practiceCard.height

        ZVDocumentSurface {
            id: axSurface

            visible: stepModel.showsAccessibilityStage
            cornerRadius: 24
            width: parent.width
            height: Math.max(420, axStage.height + 56)

            OnboardingAXMissingStage {
                id: axStage

                x: 28
                width: parent.width - 56
                anchors.verticalCenter: parent.verticalCenter
                formal: false
                onRequestAccess: page.model.requestAccessibilityAccess()
            }
        }

        OnboardingAssistantPractice {
            id: practiceCard

            visible: !stepModel.showsAccessibilityStage
            width: parent.width
            sentence: stepModel.sentence
            done: stepModel.done
            hint: stepModel.hint
            hintFade: stepModel.hintFade

            field: OnboardingTryField {
                id: field

                objectName: "DemoAssistantField"
                width: parent ? parent.width : 0
                height: 184
                surface: OnboardingTryField.Document
                Accessible.name: qsTr("Übungstext")
                Component.onCompleted: {
                    page.tryField = field;
                    field.text = stepModel.sampleText;
                }
            }
        }
    }

    configuration: ZVFlowLayout {
        width: parent ? parent.width : 0
        spacing: 8
        lineSpacing: 8
        alignment: Qt.AlignRight
        rowAlignment: Qt.AlignVCenter

        WeckwortButton {
            objectName: "AssistantWakeWord"
            triggers: stepModel.triggers
            onEdited: triggers => stepModel.setTriggers(triggers)
        }

        ZVText {
            textStyle: OnboardingPracticeStyles.between
            text: qsTr("...oder")
        }

        MainShortcutField {
            objectName: "AssistantKeyRecorder"
            field: stepModel.assistantField
            emptyLabel: qsTr("Aufnehmen")
            clearable: false
            compact: true
        }
    }

    actions: OnboardingGatedContinue {
        objectName: "DemoAssistantContinue"
        width: 320
        title: qsTr("Loslegen")
        unlocked: stepModel.done
        lockedHint: stepModel.lockedHint
        alignment: Qt.AlignLeft
        onContinued: page.flow.continueFromPage()
    }

    secondaryActions: ZVButton {
        objectName: "DemoAssistantLater"
        text: qsTr("Später ausprobieren")
        variant: ZVButtonStyle.Text
        size: ZVButtonStyle.Md
        opacity: stepModel.done ? 0 : 1
        enabled: !stepModel.done
        Accessible.ignored: stepModel.done
        onClicked: page.flow.continueFromPage()
    }
}
