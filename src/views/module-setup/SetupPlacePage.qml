import QtQuick
import ZelvanVoice.Components
import ZelvanVoice.Views

// Step 1: where the specialty language applies (the module's recognised programs, or every
// program; a module without them shows its mode picker), and its context and retention.
SetupStepFrame {
    id: place

    Column {
        objectName: "placeChoice"
        visible: place.card.hasRecognizedChoice
        x: -12
        width: parent.width + 24
        spacing: 4

        ZVChoiceRow {
            objectName: "recognizedChoice"
            width: parent.width
            title: place.card.recognizedChoiceTitle
            desc: place.card.recognizedChoiceBody
            selected: place.card.placeChoice === 1
            onPicked: place.card.choosePlace(true)
        }

        ZVChoiceRow {
            objectName: "everywhereChoice"
            width: parent.width
            title: qsTr("In einem anderen Programm")
            desc: qsTr("Die Fachsprache gilt in jedem Programm. Umstellen können Sie das jederzeit über das Symbol in der Leiste.")
            selected: place.card.placeChoice === 0
            onPicked: place.card.choosePlace(false)
        }
    }

    SetupLabelledRow {
        visible: !place.card.hasRecognizedChoice && place.card.pickers !== null
        width: parent.width
        title: qsTr("Modus")

        ModuleModePicker {
            pickers: place.card.pickers
            selection: place.card.modeSelection
        }
    }

    Column {
        width: parent.width
        spacing: 14

        SetupLabelledRow {
            visible: place.card.pickers !== null && place.card.pickers.showsContextRow
            width: parent.width
            title: place.card.pickers ? place.card.pickers.contextRowTitle : ""

            ModuleContextPicker {
                pickers: place.card.pickers
            }
        }

        SetupLabelledRow {
            visible: place.card.pickers !== null && place.card.pickers.hasOwnRetention
            width: parent.width
            title: qsTr("Aufbewahrung")

            ModuleRetentionPicker {
                pickers: place.card.pickers
            }
        }
    }
}
