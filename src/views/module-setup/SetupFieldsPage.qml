import QtQuick
import ZelvanVoice.Components
import ZelvanVoice.Views

// Step 3: a dictation stays in its field, and what the buttons of a connected dictation device do.
SetupStepFrame {
    id: fields

    SetupHintRow {
        width: parent.width
        icon: "zv-cursor-text"
        text: qsTr("Ihr Diktat bleibt in dem Feld, in dem Sie begonnen haben. Wechseln Sie währenddessen in ein anderes Programm, etwa um ein Dokument zu lesen, setzt ZelvanVoice den Text trotzdem dort ein.")
    }

    Column {
        objectName: "deviceSection"
        visible: fields.card.hasDevices
        width: parent.width
        spacing: 10

        Item {
            width: parent.width
            height: Math.max(deviceHeading.implicitHeight, modelText.implicitHeight)

            ZVText {
                id: deviceHeading

                textStyle: ZVTextStyles.heading
                text: qsTr("Steuerung per Diktiergerät")
            }

            ZVText {
                id: modelText

                objectName: "deviceModel"
                visible: fields.card.modelLabel !== ""
                anchors.right: parent.right
                anchors.baseline: deviceHeading.baseline
                width: Math.min(implicitWidth, parent.width - deviceHeading.implicitWidth - 12)
                textStyle: ZVTextStyles.note
                text: fields.card.modelLabel
                maximumLineCount: 1
                elide: Text.ElideRight
            }
        }

        DictationDeviceKeyTable {
            rows: fields.card.keyRows
        }
    }

    SetupHintRow {
        objectName: "connectHint"
        visible: !fields.card.hasDevices
        width: parent.width
        icon: "zv-mic"
        text: qsTr("Sie nutzen ein Diktiergerät von Philips oder Nuance? Schließen Sie es an, dann steuern Sie Aufnahme und Feldwechsel über seine Tasten.")
    }
}
