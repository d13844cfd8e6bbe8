import QtQuick
import ZelvanVoice.Components
import ZelvanVoice.Views

// The dictation key page of the first run: the key drawn as caps that sink while it is held, the
// prompt or the confirmation, the record-button line of a dictation device, the notice when the
// system's dictation also sits on Fn, and the recorder for another key. "Zum ersten Diktat"
// unlocks once the key was seen.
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
    alignsToMicrophone: true
    fitsContentToViewport: true
    overlaysNavigation: false

    Component.onCompleted: stepModel.appear()
    Component.onDestruction: stepModel.disappear()

    PowerKeyStepModel {
        id: stepModel

        services: page.model
    }

    introduction: Column {
        readonly property real headlineGuide: title.y

        width: parent ? parent.width : 0
        spacing: 16

        ZVText {
            width: parent.width
            textStyle: OnboardingStyles.kicker
            text: qsTr("Diktiertaste festlegen").toUpperCase()
        }

        ZVText {
            id: title

            width: parent.width
            textStyle: OnboardingStyles.headline
            wrapMode: Text.Wrap
            text: qsTr("Eine Taste für\ndeine Stimme.")
            Accessible.role: Accessible.Heading
        }

        ZVText {
            width: parent.width
            textStyle: OnboardingStyles.lead
            wrapMode: Text.Wrap
            text: qsTr("Mit dieser Taste startest du Diktate und den Assistenten. Probiere sie einmal aus.")
        }

        Column {
            width: parent.width
            spacing: 12

            ZVMarkdownText {
                width: parent.width
                markdown: qsTr("**Halten**, während du sprichst. Loslassen, wenn du fertig bist.")
            }

            ZVText {
                width: parent.width
                textStyle: OnboardingStyles.lead
                text: qsTr("...oder")
            }

            ZVMarkdownText {
                width: parent.width
                markdown: qsTr("**Einmal tippen** zum Starten. Noch einmal tippen zum Beenden.")
            }
        }
    }

    practice: Column {
        width: parent ? parent.width : 0
        spacing: 64

        OnboardingFloatingCard {
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(parent.width, 360)
            height: keyCard.height + 56
            transform: Translate {
                y: 8
            }

            Column {
                id: keyCard

                x: 28
                y: 28
                width: parent.width - 56
                spacing: 16

                Item {
                    width: keyCard.width
                    height: 62

                    OnboardingKeys {
                        objectName: "PowerKeyCaps"
                        anchors.horizontalCenter: parent.horizontalCenter
                        anchors.top: parent.top
                        shortcut: stepModel.shortcut
                        pressed: stepModel.keyHeld
                        capHeight: 72
                    }
                }

                Item {
                    width: keyCard.width
                    height: 40

                    OnboardingSuccess {
                        objectName: "PowerKeySuccess"
                        anchors.centerIn: parent
                        text: qsTr("Deine Taste funktioniert.")
                        opacity: stepModel.keyDetected ? 1 : 0
                        visible: opacity > 0

                        Behavior on opacity {
                            NumberAnimation {
                                duration: 250
                                easing.type: Easing.InOutQuad
                            }
                        }
                    }

                    ZVAccentLabel {
                        objectName: "PowerKeyPrompt"
                        anchors.centerIn: parent
                        maximumWidth: keyCard.width
                        text: stepModel.prompt
                        opacity: stepModel.keyDetected ? 0 : 1
                        visible: opacity > 0

                        Behavior on opacity {
                            NumberAnimation {
                                duration: 250
                                easing.type: Easing.InOutQuad
                            }
                        }
                    }
                }

                ZVText {
                    objectName: "PowerKeyDeviceLine"
                    visible: stepModel.deviceLine !== ""
                    width: keyCard.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    textStyle: OnboardingStyles.secondary
                    text: stepModel.deviceLine
                }

                ZVNotice {
                    objectName: "PowerKeyFnNotice"
                    visible: stepModel.fnConflict
                    width: keyCard.width
                    tone: ZVNotice.Info
                    markdown: qsTr("Fn ist auch aufs macOS-Diktat gelegt. [Taste freigeben](zvaction://free-fn) – in den Systemeinstellungen jederzeit rückgängig.")
                    onLink: name => stepModel.handleNoticeLink(name)
                }
            }
        }

        Column {
            width: parent.width
            spacing: 16

            MainShortcutField {
                objectName: "PowerKeyRecorder"
                width: parent.width
                field: stepModel.shortcutField
                emptyLabel: qsTr("Aufnehmen")
                clearable: false
                actionLabel: qsTr("Shortcut ändern")
            }

            ZVText {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                textStyle: OnboardingStyles.secondary
                text: qsTr("Als Standard empfehlen wir die\nvoreingestellte Menütaste.")
            }
        }
    }

    actions: OnboardingGatedContinue {
        objectName: "PowerKeyContinue"
        width: 320
        title: qsTr("Zum ersten Diktat")
        unlocked: stepModel.keyDetected
        lockedHint: qsTr("Drücke zuerst deine Diktiertaste.")
        alignment: Qt.AlignLeft
        onContinued: page.flow.continueFromPage()
    }
}
