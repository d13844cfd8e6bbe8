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
    // The fade of the hint's latest change, in ms.
    property int hintFade: 200
    // The layers fade with the hint, and over 0.3 s when the success replaces the instruction.
    readonly property int layerFade: root.done && root.hint === "" ? 300 : root.hintFade

    // The last hint stays in its layer while it fades out.
    onHintChanged: if (root.hint !== "")
                       hintText.text = root.hint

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
                Accessible.ignored: root.hint !== "" || root.done

                Behavior on opacity {
                    NumberAnimation {
                        duration: root.layerFade
                        easing.type: Easing.InOutQuad
                    }
                }
            }

            OnboardingSuccess {
                id: success

                objectName: "AssistantSuccess"
                text: qsTr("Bereit für deine Apps.")
                opacity: root.hint === "" && root.done ? 1 : 0
                Accessible.ignored: root.hint !== "" || !root.done

                Behavior on opacity {
                    NumberAnimation {
                        duration: root.layerFade
                        easing.type: Easing.InOutQuad
                    }
                }
            }

            ZVText {
                id: hintText

                objectName: "AssistantHint"
                visible: opacity > 0
                opacity: root.hint !== "" ? 1 : 0
                width: parent.width
                wrapMode: Text.Wrap
                textStyle: OnboardingStyles.emphasis
                text: root.hint
                Accessible.ignored: root.hint === ""

                Behavior on opacity {
                    NumberAnimation {
                        duration: root.hintFade
                        easing.type: Easing.InOutQuad
                    }
                }
            }
        }

        ZVText {
            objectName: "AssistantSentence"
            width: parent.width
            // Each line the text lays out takes a whole number of pixels.
            height: 2 * Math.ceil(OnboardingPracticeStyles.example.textLineHeight)
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            textStyle: OnboardingPracticeStyles.example
            text: root.sentence
        }
    }
}
