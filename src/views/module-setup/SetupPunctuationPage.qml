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

    ZVDocumentSurface {
        objectName: "accessibilityStage"
        visible: punctuation.card.showsAccessibilityStage
        width: parent.width
        height: axColumn.implicitHeight + 56
        cornerRadius: 24

        Column {
            id: axColumn

            x: 28
            y: 28
            width: parent.width - 56
            spacing: 10

            ZVText {
                width: parent.width
                textStyle: ZVTextStyles.heading
                text: qsTr("Bedienungshilfen erlauben")
                wrapMode: Text.Wrap
            }

            ZVText {
                width: parent.width
                text: qsTr("Aktivieren Sie ZelvanVoice in den Systemeinstellungen. Danach können Sie hier weitermachen.")
                wrapMode: Text.Wrap
            }

            ZVButton {
                variant: ZVButtonStyle.Prominent
                size: ZVButtonStyle.Sm
                text: qsTr("Erlauben")
                onClicked: punctuation.card.requestAccessibility()
            }
        }
    }

    ZVDocumentSurface {
        objectName: "practiceCard"
        visible: !punctuation.card.showsAccessibilityStage
        width: parent.width
        height: practiceColumn.implicitHeight
        cornerRadius: 24

        Column {
            id: practiceColumn

            width: parent.width

            Item {
                width: parent.width
                height: 72 + 56

                OnboardingTryField {
                    id: tryField

                    objectName: "practiceField"
                    x: 28
                    y: 28
                    width: parent.width - 56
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
            }

            Rectangle {
                width: parent.width
                height: 1
                color: ZVEnv.palette.zvDocumentEdge
            }

            Item {
                width: parent.width
                height: Math.max(example.implicitHeight, confirmation.implicitHeight) + 40

                Column {
                    id: example

                    objectName: "practiceExample"
                    x: 28
                    y: 20
                    width: parent.width - 56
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
                    x: 28
                    y: 20
                    width: parent.width - 56
                    spacing: 8
                    opacity: punctuation.card.practiceDone ? 1 : 0
                    Accessible.ignored: !punctuation.card.practiceDone

                    Behavior on opacity {
                        NumberAnimation {
                            duration: 300
                            easing.type: Easing.InOutQuad
                        }
                    }

                    Row {
                        spacing: 8

                        ZVCheckCircle {
                            anchors.verticalCenter: parent.verticalCenter
                            isOn: true
                            size: 22
                        }

                        ZVAccentLabel {
                            anchors.verticalCenter: parent.verticalCenter
                            text: qsTr("Angekommen")
                        }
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
