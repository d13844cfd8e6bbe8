import QtQuick
import ZelvanVoice.Components
import ZelvanVoice.Views

// The assistant lesson's practice card: the field, then what to say, a hint or the success. The
// sentence below always keeps two lines, so the card does not jump when it changes.
OnboardingPracticeCard {
    id: root

    property string sentence
    property bool done: false
    // "" while no hint is shown.
    property string hint

    information: Column {
        width: parent ? parent.width : 0
        spacing: 12

        Item {
            width: parent.width
            height: Math.max(label.height, success.height, hintText.visible ? hintText.height : 0)

            ZVAccentLabel {
                id: label

                text: qsTr("Markiere den Text und sag zum Beispiel:")
                icon: "zv-voice"
                opacity: root.hint === "" && !root.done ? 1 : 0
                Accessible.ignored: opacity === 0
            }

            OnboardingSuccess {
                id: success

                objectName: "AssistantSuccess"
                text: qsTr("Bereit für deine Apps.")
                opacity: root.hint === "" && root.done ? 1 : 0
                Accessible.ignored: opacity === 0
            }

            ZVText {
                id: hintText

                objectName: "AssistantHint"
                visible: root.hint !== ""
                width: parent.width
                wrapMode: Text.Wrap
                textStyle: OnboardingStyles.emphasis
                text: root.hint
            }
        }

        ZVText {
            objectName: "AssistantSentence"
            width: parent.width
            height: 2 * OnboardingPracticeStyles.example.textLineHeight
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            textStyle: OnboardingPracticeStyles.example
            text: root.sentence
        }
    }
}
