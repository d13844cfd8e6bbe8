import QtQuick
import QtQuick.Controls
import ZelvanVoice.Components
import ZelvanVoice.Views

// The feedback form: what did not work or what is missing, sent to the service. The window
// follows its content's height and keeps its top edge.
SchwebePanel {
    id: panel

    required property FeedbackModel model
    // The stored appearance; the panel follows it like every window.
    property Appearance appearance: null
    readonly property bool sending: panel.model.phase === FeedbackModel.Sending

    objectName: "FeedbackPanel"
    allDesktops: true
    title: qsTr("Rückmeldung")
    width: card.width + 48
    height: card.height + 48
    ZVEnv.requestedScheme: panel.appearance ? panel.appearance.requestedScheme : ZVEnv.System
    ZVEnv.glassLayer: ZVEnv.Floating

    Shortcut {
        sequence: "Escape"
        context: Qt.WindowShortcut
        onActivated: panel.model.cancel()
    }

    Connections {
        function onPhaseChanged() {
            if (panel.model.phase === FeedbackModel.Editing)
                field.forceActiveFocus();
        }

        target: panel.model
    }

    Item {
        id: card

        x: 24
        y: 24
        width: 420
        height: (panel.model.phase === FeedbackModel.Sent ? sentRow.implicitHeight : form.implicitHeight) + 48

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
            id: sentRow

            objectName: "FeedbackSent"
            visible: panel.model.phase === FeedbackModel.Sent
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
                textStyle: ZVTextStyles.body
                text: qsTr("Danke – ist angekommen.")
            }
        }

        Column {
            id: form

            visible: panel.model.phase !== FeedbackModel.Sent
            x: 24
            y: 24
            width: 420 - 48
            spacing: 16

            ZVText {
                textStyle: ZVTextStyles.title.withSize(17)
                text: qsTr("Rückmeldung")
            }

            Column {
                width: parent.width
                spacing: 8

                OnboardingTryField {
                    id: field

                    objectName: "FeedbackField"
                    width: parent.width
                    height: 120
                    surface: OnboardingTryField.Glass
                    tabMovesFocus: true
                    enabled: !panel.sending
                    placeholderText: qsTr("Was hat nicht funktioniert, was fehlt dir?")
                    text: panel.model.draft
                    onTextEdited: panel.model.draft = field.text
                    Component.onCompleted: field.forceActiveFocus()
                }

                ZVFieldNote {
                    objectName: "FeedbackFailed"
                    visible: panel.model.failed
                    width: parent.width
                    text: qsTr("Nicht gesendet. Bitte später noch einmal versuchen.")
                    tone: ZVFieldNote.Danger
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

                    BusyIndicator {
                        visible: panel.sending
                        running: panel.sending
                        width: 18
                        height: 18
                        anchors.verticalCenter: parent.verticalCenter
                    }

                    ZVButton {
                        objectName: "FeedbackCancel"
                        text: qsTr("Abbrechen")
                        variant: ZVButtonStyle.Neutral
                        size: ZVButtonStyle.Md
                        onClicked: panel.model.cancel()
                    }

                    ZVButton {
                        objectName: "FeedbackSend"
                        text: qsTr("Senden")
                        variant: ZVButtonStyle.Prominent
                        size: ZVButtonStyle.Md
                        enabled: panel.model.canSend
                        onClicked: panel.model.send()
                    }
                }
            }
        }
    }
}
