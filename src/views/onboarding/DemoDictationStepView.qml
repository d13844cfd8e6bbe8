import QtQuick
import ZelvanVoice.Components
import ZelvanVoice.Views

// The first real dictation of the first run: hold the key, speak, release; the text lands in the
// practice field, which holds the keyboard. Any non-empty result shows the success and unlocks
// "Zum Assistenten"; "Später ausprobieren" goes on without it.
OnboardingLessonScaffold {
    id: page

    required property OnboardingFlowModel flow
    required property OnboardingStepServices model

    step: page.flow.counterStep > 0 ? page.flow.counterStep : undefined
    total: page.flow.counterTotal
    hasBack: page.flow.hasBack
    onBack: page.flow.goBack()
    alignsPracticeToHeadline: true
    configurationGap: 24
    practiceRise: 0
    alignsToMicrophone: false
    fitsContentToViewport: true
    overlaysNavigation: false

    Component.onCompleted: stepModel.appear()

    DemoDictationStepModel {
        id: stepModel

        services: page.model
        onFocusField: {
            if (page.tryField)
                page.tryField.forceActiveFocus();
        }
    }

    property OnboardingTryField tryField: null

    introduction: Column {
        readonly property real headlineGuide: title.y

        width: parent ? parent.width : 0
        spacing: 16

        ZVText {
            width: parent.width
            textStyle: OnboardingStyles.kicker
            text: qsTr("Diktat ausprobieren").toUpperCase()
        }

        ZVText {
            id: title

            width: parent.width
            textStyle: OnboardingStyles.headline
            wrapMode: Text.Wrap
            text: qsTr("Deine erste\nNachricht.")
            Accessible.role: Accessible.Heading
        }

        ZVText {
            width: parent.width
            textStyle: OnboardingStyles.lead
            wrapMode: Text.Wrap
            text: qsTr("Diktiere eine kurze Nachricht in das Feld rechts. Du kannst den Beispielsatz nehmen oder etwas Eigenes sagen.")
        }

        Column {
            width: parent.width
            topPadding: 16
            spacing: 24

            OnboardingLessonInstruction {
                width: parent.width
                number: 1

                Row {
                    // The number stands on the key caps' bottom edge.
                    baselineOffset: holdKeys.y + holdKeys.height
                    spacing: 8

                    OnboardingKeys {
                        id: holdKeys

                        objectName: "HoldKeys"
                        shortcut: stepModel.shortcut
                        pressed: false
                        capHeight: 36
                        anchors.verticalCenter: parent.verticalCenter
                    }

                    ZVText {
                        anchors.verticalCenter: parent.verticalCenter
                        textStyle: OnboardingPracticeStyles.instructionTitle
                        text: qsTr("Gedrückt halten")
                    }
                }
            }

            OnboardingLessonInstruction {
                width: parent.width
                number: 2

                ZVText {
                    width: parent.width
                    textStyle: OnboardingPracticeStyles.instructionTitle
                    text: qsTr("Nach dem Ton sprechen")
                }

                ZVText {
                    width: parent.width
                    wrapMode: Text.Wrap
                    textStyle: OnboardingStyles.secondary
                    text: qsTr("Beim Loslassen wird dein Text eingefügt.")
                }
            }
        }
    }

    practice: Item {
        width: parent ? parent.width : 0
        height: stepModel.showsAccessibilityStage ? axCard.height : practiceCard.height

        OnboardingFloatingCard {
            id: axCard

            visible: stepModel.showsAccessibilityStage
            width: parent.width
            height: axStage.height + 56

            OnboardingAXMissingStage {
                id: axStage

                x: 28
                y: 28
                width: parent.width - 56
                formal: false
                onRequestAccess: page.model.requestAccessibilityAccess()
            }
        }

        OnboardingPracticeCard {
            id: practiceCard

            visible: !stepModel.showsAccessibilityStage
            width: parent.width

            field: OnboardingTryField {
                id: field

                objectName: "DemoDictationField"
                width: parent ? parent.width : 0
                height: 184
                surface: OnboardingTryField.Document
                Component.onCompleted: page.tryField = field
            }

            information: Item {
                width: parent ? parent.width : 0
                height: Math.max(hintLayer.height, successLayer.height)

                Column {
                    id: hintLayer

                    width: parent.width
                    spacing: 12
                    opacity: stepModel.done ? 0 : 1
                    Accessible.ignored: stepModel.done

                    Behavior on opacity {
                        NumberAnimation {
                            duration: 300
                            easing.type: Easing.InOutQuad
                        }
                    }

                    ZVAccentLabel {
                        text: qsTr("Sag zum Beispiel:")
                        icon: "zv-voice"
                    }

                    ZVText {
                        width: parent.width
                        wrapMode: Text.Wrap
                        textStyle: OnboardingPracticeStyles.example
                        text: qsTr("„Ich bin in zehn Minuten da. Bestellst du mir schon einen Kaffee?“")
                    }
                }

                Column {
                    id: successLayer

                    objectName: "DemoDictationSuccess"
                    width: parent.width
                    spacing: 12
                    opacity: stepModel.done ? 1 : 0
                    Accessible.ignored: !stepModel.done

                    Behavior on opacity {
                        NumberAnimation {
                            duration: 300
                            easing.type: Easing.InOutQuad
                        }
                    }

                    OnboardingSuccess {
                        text: qsTr("Deine Stimme wird zu Text.")
                    }

                    ZVText {
                        width: parent.width
                        wrapMode: Text.Wrap
                        textStyle: OnboardingPracticeStyles.example
                        text: qsTr("So schreibst du auch in E-Mails, Chats und Notizen.")
                    }
                }
            }
        }
    }

    actions: OnboardingGatedContinue {
        objectName: "DemoDictationContinue"
        width: 320
        title: qsTr("Zum Assistenten")
        unlocked: stepModel.done
        lockedHint: stepModel.lockedHint
        alignment: Qt.AlignLeft
        onContinued: page.flow.continueFromPage()
    }

    secondaryActions: ZVButton {
        objectName: "DemoDictationLater"
        text: qsTr("Später ausprobieren")
        variant: ZVButtonStyle.Text
        size: ZVButtonStyle.Md
        opacity: stepModel.done ? 0 : 1
        enabled: !stepModel.done
        Accessible.ignored: stepModel.done
        onClicked: page.flow.continueFromPage()

        Behavior on opacity {
            NumberAnimation {
                duration: 300
                easing.type: Easing.InOutQuad
            }
        }
    }
}
