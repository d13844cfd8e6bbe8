import QtQuick
import ZelvanVoice.Components
import ZelvanVoice.Views

// The quick dictionary: a small floating form that adds comma-separated terms to the personal
// dictionary and confirms briefly before it closes. The window follows its content's height and
// keeps its top edge.
SchwebePanel {
    id: panel

    required property QuickDictionaryModel model
    // The stored appearance; the panel follows it like every window.
    property Appearance appearance: null

    objectName: "QuickDictionaryPanel"
    allDesktops: true
    title: qsTr("Zum Wörterbuch hinzufügen")
    width: card.width + 48
    height: card.height + 48
    ZVEnv.requestedScheme: panel.appearance ? panel.appearance.requestedScheme : ZVEnv.System
    ZVEnv.glassLayer: ZVEnv.Floating

    Shortcut {
        sequence: "Escape"
        context: Qt.WindowShortcut
        onActivated: panel.model.cancel()
    }

    Item {
        id: card

        x: 24
        y: 24
        width: 420
        height: (panel.model.confirmation !== "" ? confirmationRow.implicitHeight : form.implicitHeight) + 48

        ZVMaterial {
            formsWindow: true
            id: surface

            // The material draws its surface inside its margin (room for the shadow).
            anchors.fill: parent
            anchors.margins: -surface.margin
            style: ZVMaterial.Pane
            radius: 16
        }

        Rectangle {
            anchors.fill: parent
            radius: 16
            color: Qt.rgba(ZVEnv.palette.zvAppBackground.r, ZVEnv.palette.zvAppBackground.g,
                           ZVEnv.palette.zvAppBackground.b, 0.6)
        }

        Row {
            id: confirmationRow

            objectName: "QuickDictionaryConfirmation"
            visible: panel.model.confirmation !== ""
            x: 24
            y: 24
            spacing: 12

            ZVCheckCircle {
                anchors.verticalCenter: parent.verticalCenter
                isOn: true
                size: 22
            }

            ZVText {
                anchors.verticalCenter: parent.verticalCenter
                width: 420 - 48 - 34
                textStyle: ZVTextStyles.bodyMedium
                text: panel.model.confirmation
                maximumLineCount: 1
                elide: Text.ElideRight
            }
        }

        Column {
            id: form

            visible: panel.model.confirmation === ""
            x: 24
            y: 24
            width: 420 - 48
            spacing: 16

            ZVText {
                textStyle: ZVTextStyles.title.withSize(17)
                text: qsTr("Zum Wörterbuch hinzufügen")
            }

            Column {
                width: parent.width
                spacing: 8

                ZVTermField {
                    id: field

                    objectName: "QuickDictionaryField"
                    width: parent.width
                    placeholderText: qsTr("Begriff")
                    text: panel.model.draft
                    onTextEdited: panel.model.draft = field.text
                    onAccepted: panel.model.commit()
                    Component.onCompleted: field.forceActiveFocus()

                    Connections {
                        function onSelectAllRequested() {
                            field.selectAll();
                        }

                        target: panel.model
                    }
                }

                ZVFieldNote {
                    objectName: "QuickDictionaryNote"
                    width: parent.width
                    text: panel.model.error !== "" ? panel.model.error : qsTr("Mehrere mit Komma trennen.")
                    tone: panel.model.error !== "" ? ZVFieldNote.Danger : ZVFieldNote.Neutral
                }
            }

            Item {
                width: parent.width
                height: buttons.height + 4

                Row {
                    id: buttons

                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    spacing: 12

                    ZVButton {
                        objectName: "QuickDictionaryCancel"
                        text: qsTr("Abbrechen")
                        variant: ZVButtonStyle.Neutral
                        size: ZVButtonStyle.Md
                        onClicked: panel.model.cancel()
                    }

                    ZVButton {
                        objectName: "QuickDictionaryAdd"
                        text: qsTr("Hinzufügen")
                        variant: ZVButtonStyle.Prominent
                        size: ZVButtonStyle.Md
                        onClicked: panel.model.commit()
                    }
                }
            }
        }
    }
}
