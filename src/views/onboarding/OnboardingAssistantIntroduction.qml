import QtQuick
import ZelvanVoice.Components
import ZelvanVoice.Views

// The assistant lesson's left column: kicker, headline and the lead with the wake word, then the
// three steps (select, hold the key, say what should change). `leadMarkdown` carries the wake
// word already escaped, so it shows as the literal word in semibold.
Column {
    id: root

    property string leadMarkdown
    // The key to hold, as the page draws it.
    property alias shortcut: shortcutSlot.data
    readonly property real headlineGuide: headline.y

    spacing: 32

    Column {
        width: root.width
        spacing: 16

        ZVText {
            width: parent.width
            textStyle: OnboardingStyles.kicker
            text: qsTr("Assistent ausprobieren").toUpperCase()
        }

        ZVText {
            id: headline

            width: parent.width
            textStyle: OnboardingStyles.headline
            wrapMode: Text.Wrap
            text: qsTr("Ändere Texte\nper Stimme.")
            Accessible.role: Accessible.Heading
        }

        ZVMarkdownText {
            objectName: "AssistantLead"
            width: parent.width
            size: 14.5
            weight: ZVTextStyles.Light
            strongWeight: ZVTextStyles.Semibold
            markdown: root.leadMarkdown
        }
    }

    Column {
        width: root.width
        spacing: 24

        OnboardingLessonInstruction {
            width: parent.width
            number: 1

            ZVText {
                width: parent.width
                textStyle: OnboardingPracticeStyles.instructionTitle
                text: qsTr("Text markieren")
            }

            ZVText {
                width: parent.width
                wrapMode: Text.Wrap
                textStyle: OnboardingStyles.secondary
                text: qsTr("Wähle den Text rechts aus.")
            }
        }

        OnboardingLessonInstruction {
            width: parent.width
            number: 2

            Row {
                // The number stands on the key caps' bottom edge.
                baselineOffset: shortcutSlot.y + shortcutSlot.height
                spacing: 8

                Item {
                    id: shortcutSlot

                    objectName: "HoldKeys"
                    width: childrenRect.width
                    height: childrenRect.height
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
            number: 3

            ZVText {
                width: parent.width
                textStyle: OnboardingPracticeStyles.instructionTitle
                text: qsTr("Sagen, was sich ändern soll")
            }

            ZVText {
                width: parent.width
                wrapMode: Text.Wrap
                textStyle: OnboardingStyles.secondary
                text: qsTr("Beginne mit dem Weckwort.")
            }
        }
    }
}
