import QtQuick
import ZelvanVoice.Components
import ZelvanVoice.Views

// The microphone and accessibility permissions: whether each is granted, and the one step that
// leads to it. Read afresh when shown, on activation and on "Status neu prüfen".
SettingsGroup {
    id: section

    required property PermissionsModel model

    title: qsTr("Berechtigungen")
    Component.onCompleted: section.model.begin()

    ZVText {
        x: 12
        width: section.width - 24
        textStyle: ZVTextStyles.note
        text: qsTr("Zwei Freigaben, damit du direkt in deinen Apps diktieren kannst.")
        wrapMode: Text.Wrap
    }

    ZVSettingsRow {
        objectName: "row-microphone"
        width: section.width
        title: qsTr("Mikrofon")
        subtitle: qsTr("Damit ZelvanVoice dich hört.")

        Row {
            spacing: 8

            ZVText {
                objectName: "status"
                anchors.verticalCenter: parent.verticalCenter
                text: section.model.micGranted ? qsTr("Erlaubt") : qsTr("Nicht erlaubt")
            }

            ZVCheckCircle {
                visible: section.model.micGranted
                anchors.verticalCenter: parent.verticalCenter
                isOn: true
                size: 22
            }

            ZVIconButton {
                objectName: "recheck"
                visible: !section.model.micGranted
                anchors.verticalCenter: parent.verticalCenter
                iconName: "zv-refresh"
                tooltip: qsTr("Status neu prüfen")
                size: 26
                onActivated: section.model.refreshStatus()
            }

            ZVButton {
                objectName: "action"
                visible: !section.model.micGranted
                anchors.verticalCenter: parent.verticalCenter
                variant: ZVButtonStyle.Neutral
                size: ZVButtonStyle.Sm
                // Not asked yet: the system's request; refused or restricted: the settings.
                text: section.model.micStatus === 0 ? qsTr("Zugriff erlauben") : qsTr("In Systemeinstellungen öffnen")
                enabled: !(section.model.micStatus === 0 && section.model.requestingMic)
                onClicked: {
                    if (section.model.micStatus === 0)
                        section.model.requestMicrophoneAccess();
                    else
                        section.model.openMicrophoneSettings();
                }
            }
        }
    }

    ZVSettingsRow {
        objectName: "row-accessibility"
        width: section.width
        title: qsTr("Bedienungshilfen")
        subtitle: qsTr("Damit dein Text im aktiven Textfeld landet.")

        Row {
            spacing: 8

            ZVText {
                objectName: "status"
                anchors.verticalCenter: parent.verticalCenter
                text: section.model.axGranted ? qsTr("Erlaubt") : qsTr("Nicht erlaubt")
            }

            ZVCheckCircle {
                visible: section.model.axGranted
                anchors.verticalCenter: parent.verticalCenter
                isOn: true
                size: 22
            }

            ZVIconButton {
                objectName: "recheck"
                visible: !section.model.axGranted
                anchors.verticalCenter: parent.verticalCenter
                iconName: "zv-refresh"
                tooltip: qsTr("Status neu prüfen")
                size: 26
                onActivated: section.model.refreshStatus()
            }

            ZVButton {
                objectName: "action"
                visible: !section.model.axGranted
                anchors.verticalCenter: parent.verticalCenter
                variant: ZVButtonStyle.Neutral
                size: ZVButtonStyle.Sm
                text: qsTr("In Systemeinstellungen öffnen")
                onClicked: section.model.requestAccessibilityAccess()
            }
        }
    }
}
