import QtQuick
import ZelvanVoice.Components
import ZelvanVoice.Views

// Step 2: trying the specialty language with a real dictation into the practice field; the
// example gives way to "Angekommen" once the dictation has arrived.
SetupStepFrame {
    id: punctuation

    ZVText {
        objectName: "punctuationBody"
        visible: punctuation.card.german
        width: parent.width
        text: punctuation.card.punctuationBody
        wrapMode: Text.Wrap
    }

    // Until the program may write into fields: the request to allow it, in the formal wording.
    ZVDocumentSurface {
        objectName: "accessibilityStage"
        visible: punctuation.card.showsAccessibilityStage
        width: parent.width
        height: axStage.implicitHeight + 56
        cornerRadius: 24

        OnboardingAXMissingStage {
            id: axStage

            x: 28
            y: 28
            width: parent.width - 56
            formal: true
            onRequestAccess: punctuation.card.requestAccessibility()
        }
    }

    OnboardingPracticeCard {
        objectName: "practiceCard"
        visible: !punctuation.card.showsAccessibilityStage
        width: parent.width

        field: OnboardingTryField {
            id: tryField

            objectName: "practiceField"
            width: parent ? parent.width : 0
            height: 72
            surface: OnboardingTryField.Document
            text: punctuation.card.practiceText
            onTextEdited: punctuation.card.practiceText = tryField.text

            Connections {
                function onFocusPracticeField() {
                    tryField.forceActiveFocus();
                }

                target: punctuation.card
            }
        }

        // The example to dictate, and in its place, once the dictation has arrived, the
        // confirmation.
        information: Item {
            width: parent ? parent.width : 0
            height: Math.max(example.implicitHeight, confirmation.implicitHeight)

            Column {
                id: example

                objectName: "practiceExample"
                width: parent.width
                spacing: 8
                opacity: punctuation.card.practiceDone ? 0 : 1
                Accessible.ignored: punctuation.card.practiceDone

                Behavior on opacity {
                    NumberAnimation {
                        duration: 300
                        easing.type: Easing.InOutQuad
                    }
                }

                ZVAccentLabel {
                    text: qsTr("Sagen Sie zum Beispiel:")
                    icon: "zv-voice"
                }

                ZVStyledMarkdown {
                    visible: punctuation.card.german
                    width: parent.width
                    markdown: punctuation.card.punctuationExample
                    wrapMode: Text.Wrap
                }

                ZVText {
                    visible: !punctuation.card.german
                    width: parent.width
                    text: punctuation.card.plainExample
                    wrapMode: Text.Wrap
                }
            }

            Column {
                id: confirmation

                objectName: "practiceConfirmation"
                width: parent.width
                spacing: 8
                opacity: punctuation.card.practiceDone ? 1 : 0
                Accessible.ignored: !punctuation.card.practiceDone

                Behavior on opacity {
                    NumberAnimation {
                        duration: 300
                        easing.type: Easing.InOutQuad
                    }
                }

                OnboardingSuccess {
                    text: qsTr("Angekommen")
                }

                ZVText {
                    objectName: "confirmationLine"
                    width: parent.width
                    text: punctuation.card.confirmationLine
                    wrapMode: Text.Wrap
                }
            }
        }
    }

    Row {
        objectName: "holdRow"
        spacing: 8

        ZVShortcutKeys {
            anchors.verticalCenter: parent.verticalCenter
            shortcut: punctuation.card.primaryShortcut
        }

        ZVText {
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("Gedrückt halten, sprechen, loslassen.")
        }
    }

    ZVText {
        objectName: "deviceHint"
        visible: punctuation.card.deviceHint !== ""
        width: parent.width
        text: punctuation.card.deviceHint
        wrapMode: Text.Wrap
    }

    ZVText {
        objectName: "furtherCommands"
        visible: punctuation.card.german
        width: parent.width
        textStyle: ZVTextStyles.note
        text: qsTr("Weitere Befehle: „Komma“, „Doppelpunkt“, „neue Zeile“, „neuer Absatz“.")
        wrapMode: Text.Wrap
    }
}
