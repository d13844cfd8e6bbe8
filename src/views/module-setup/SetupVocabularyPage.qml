import QtQuick
import ZelvanVoice.Components
import ZelvanVoice.Views

// Step 4: the user's own names and terms for the dictionary.
SetupStepFrame {
    id: vocabulary

    SetupHintRow {
        width: parent.width
        icon: vocabulary.card.moduleIcon
        text: vocabulary.card.builtInTerms
    }

    SetupHintRow {
        width: parent.width
        icon: "zv-pencil"
        text: vocabulary.card.namesBody
    }

    Column {
        x: 30
        width: parent.width - 30
        spacing: 10

        Row {
            width: parent.width
            spacing: 10

            ZVTermField {
                id: nameField

                objectName: "nameField"
                width: parent.width - saveButton.width - 10
                placeholderText: vocabulary.card.namesPlaceholder
                text: vocabulary.card.nameInput
                onTextEdited: vocabulary.card.nameInput = nameField.text
                onAccepted: vocabulary.card.saveNames()
            }

            ZVButton {
                id: saveButton

                objectName: "saveNamesButton"
                anchors.verticalCenter: parent.verticalCenter
                variant: ZVButtonStyle.Neutral
                size: ZVButtonStyle.Sm
                enabled: vocabulary.card.canSaveNames
                text: qsTr("Speichern")
                onClicked: vocabulary.card.saveNames()
            }
        }

        ZVText {
            objectName: "nameStatus"
            visible: vocabulary.card.nameStatus !== ""
            width: parent.width
            textStyle: ZVTextStyles.note
            text: vocabulary.card.nameStatus
            wrapMode: Text.Wrap
        }
    }

    SetupHintRow {
        objectName: "learningHint"
        visible: vocabulary.card.learningHintShown
        width: parent.width
        icon: "zv-learn"
        text: qsTr("Korrigieren Sie ein Wort direkt im Feld, merkt sich ZelvanVoice die richtige Schreibweise.")
    }

    ZVText {
        width: parent.width
        textStyle: ZVTextStyles.note
        text: qsTr("Sie finden Ihr Wörterbuch jederzeit in der Seitenleiste unter „Wörterbuch“.")
        wrapMode: Text.Wrap
    }
}
