import QtQuick
import ZelvanVoice.Components
import ZelvanVoice.Views

// Step 5: the summary, where the settings live, and the assistant.
SetupStepFrame {
    id: done

    Item {
        width: parent.width
        height: 8 + 44

        ZVCheckCircle {
            anchors.horizontalCenter: parent.horizontalCenter
            y: 8
            isOn: true
            size: 44
        }
    }

    ZVText {
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        textStyle: ZVTextStyles.title
        text: qsTr("Alles eingerichtet")
    }

    ZVText {
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        text: qsTr("Drücken Sie Ihre Diktiertaste und diktieren Sie los.")
        wrapMode: Text.Wrap
    }

    Item {
        width: parent.width
        height: 16 + box.height

        ZVDocumentSurface {
            id: box

            y: 16
            width: parent.width
            height: boxColumn.implicitHeight + 48
            cornerRadius: 24

            Column {
                id: boxColumn

                x: 24
                y: 24
                width: parent.width - 48
                spacing: 14

                ZVText {
                    textStyle: ZVTextStyles.heading
                    text: qsTr("Außerdem einen Blick wert")
                }

                SetupHintRow {
                    width: parent.width
                    icon: "zv-gear"
                    text: done.card.doneSettings
                }

                Column {
                    width: parent.width
                    spacing: 4

                    SetupHintRow {
                        objectName: "assistantHint"
                        width: parent.width
                        icon: "zv-voice"
                        text: done.card.assistantHint
                    }

                    ZVText {
                        objectName: "deviceAssistantLine"
                        visible: done.card.hasDevices
                        x: 30
                        width: parent.width - 30
                        textStyle: ZVTextStyles.note
                        text: qsTr("Am Diktiergerät liegt der Assistent auf Command.")
                        wrapMode: Text.Wrap
                    }
                }
            }
        }
    }
}
