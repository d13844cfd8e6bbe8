import QtQuick
import ZelvanVoice.Components
import ZelvanVoice.Views

// qmllint disable unqualified deferred-property-id

// The settings page of one content module: mode, recognised programs, retention, dictation
// microphone, anchoring, and the entry to its setup card. `openCategory` asks the settings layer
// to switch to "audioEingang" or "tester".
SettingsPage {
    id: page

    required property ModuleSettingsModel pickers
    required property SettingMarks marks

    signal openCategory(string category)

    title: page.pickers.title

    SettingsGroup {
        objectName: "modeGroup"
        title: qsTr("Diktat-Modus")

        ZVSettingsRow {
            width: parent.width
            title: qsTr("Modus")
            marks: page.marks
            setting: "moduleMode"

            ModuleModePicker {
                pickers: page.pickers
            }
        }

        ZVGroupNote {
            objectName: "modeFootnote"
            width: parent.width
            text: page.pickers.modeFootnote
        }

        ZVSettingsRow {
            visible: page.pickers.showsContextRow
            width: parent.width
            title: page.pickers.contextRowTitle
            marks: page.marks
            setting: "moduleContext:" + page.pickers.slug

            ModuleContextPicker {
                pickers: page.pickers
            }
        }
    }

    SettingsGroup {
        objectName: "recognizedAppsGroup"
        visible: page.pickers.showsRecognizedApps
        title: page.pickers.recognizedAppsTitle

        ZVNotice {
            objectName: "detectionNotice"
            visible: page.pickers.detectionNoticeShown
            width: parent.width
            tone: ZVNotice.Info
            text: page.pickers.detectionDisabledBody
            actionLabel: qsTr("Einstellung öffnen")
            hasAction: true
            onActionClicked: page.openCategory("tester")
        }

        ZVGroupNote {
            width: parent.width
            text: page.pickers.recognizedAppsIntro
        }

        Repeater {
            model: page.pickers.recognizedApps

            SettingsLabelRow {
                id: appRow

                required property var modelData

                width: parent.width
                label: ZVText {
                    text: appRow.modelData.name
                }

                ZVText {
                    textStyle: ZVTextStyles.note
                    text: appRow.modelData.host
                }
            }
        }
    }

    SettingsGroup {
        objectName: "retentionGroup"
        visible: page.pickers.hasOwnRetention
        title: qsTr("Aufbewahrung")

        ZVSettingsRow {
            width: parent.width
            title: page.pickers.retentionRowTitle
            marks: page.marks
            setting: "moduleRetention:" + page.pickers.slug

            ModuleRetentionPicker {
                pickers: page.pickers
            }
        }

        ZVGroupNote {
            width: parent.width
            text: page.pickers.retentionRowSubtitle
        }
    }

    SettingsGroup {
        objectName: "microphoneGroup"
        visible: page.pickers.usesDictationDevices
        title: qsTr("Diktiermikrofon")

        ZVGroupNote {
            objectName: "noDeviceNote"
            visible: !page.pickers.devicesConnected
            width: parent.width
            text: qsTr("Kein Diktiermikrofon verbunden. Schließen Sie ein unterstütztes Diktiermikrofon an.")
        }

        Column {
            visible: page.pickers.devicesConnected
            width: parent.width
            spacing: 8

            ZVNotice {
                objectName: "eventModeNotice"
                visible: page.pickers.eventModeProblem
                width: parent.width
                tone: ZVNotice.Warning
                text: qsTr("Stellen Sie das Mikrofon in der Hersteller-Software auf den Event-Modus, damit die Tasten funktionieren.")
            }

            ZVNotice {
                objectName: "micRoutingNotice"
                visible: page.pickers.micRoutingNoticeShown
                width: parent.width
                tone: ZVNotice.Info
                text: qsTr("Das Diktiermikrofon ist verbunden, aber nicht als Audio-Eingang gewählt – gesprochen wird über das eingestellte Mikrofon.")
                actionLabel: qsTr("Einstellung öffnen")
                hasAction: true
                onActionClicked: page.openCategory("audioEingang")
            }

            ZVSettingsRow {
                width: parent.width
                title: qsTr("Tasten steuern das Diktat")
                marks: page.marks
                setting: "speechMikeEnabled"

                ZVToggle {
                    id: keysToggle

                    objectName: "speechMikeEnabledToggle"
                    checked: page.pickers.speechMikeEnabled
                    onToggled: page.pickers.speechMikeEnabled = keysToggle.checked
                }
            }

            ZVSettingsRow {
                width: parent.width
                title: qsTr("Gerätetaste wählt das Gerät als Mikrofon")
                marks: page.marks
                setting: "speechMikeMicRouting"

                ZVToggle {
                    id: routingToggle

                    objectName: "micRoutingToggle"
                    checked: page.pickers.speechMikeMicRouting
                    onToggled: page.pickers.speechMikeMicRouting = routingToggle.checked
                }
            }

            ZVSettingsRow {
                width: parent.width
                title: qsTr("Gerät")

                ZVText {
                    objectName: "deviceLabel"
                    text: page.pickers.deviceLabel
                    maximumLineCount: 1
                }
            }

            Item {
                width: parent.width
                height: keyTable.implicitHeight + 4

                DictationDeviceKeyTable {
                    id: keyTable

                    x: 12
                    y: 4
                    width: parent.width - 24
                    rows: page.pickers.keyRows
                }
            }
        }
    }

    SettingsGroup {
        id: anchoringGroup

        objectName: "anchoringGroup"
        visible: page.pickers.usesDictationDevices
        title: qsTr("Verankerung")
        // Each time the group comes on screen the browser's extension state is asked for afresh.
        onVisibleChanged: {
            if (anchoringGroup.visible)
                page.pickers.refreshSafariExtensionState();
        }
        Component.onCompleted: {
            if (anchoringGroup.visible)
                page.pickers.refreshSafariExtensionState();
        }

        ZVSettingsRow {
            width: parent.width
            title: qsTr("Verankertes Feld")

            Row {
                spacing: 10

                ZVText {
                    objectName: "anchorLabel"
                    anchors.verticalCenter: parent.verticalCenter
                    text: page.pickers.hasAnchor ? page.pickers.anchorLabel : qsTr("Noch kein Feld verankert")
                    maximumLineCount: 1
                    elide: Text.ElideRight
                    width: Math.min(implicitWidth, 320)
                }

                ZVButton {
                    objectName: "releaseAnchorButton"
                    visible: page.pickers.hasAnchor
                    anchors.verticalCenter: parent.verticalCenter
                    variant: ZVButtonStyle.Neutral
                    size: ZVButtonStyle.Sm
                    text: qsTr("Lösen")
                    onClicked: page.pickers.releaseAnchor()
                }
            }
        }

        ZVGroupNote {
            width: parent.width
            text: qsTr("Ein verankertes Feld bekommt jedes Diktat, auch wenn gerade ein anderes Programm vorn ist.")
        }

        ZVSettingsRow {
            visible: page.pickers.chromeStateText !== ""
            width: parent.width
            title: qsTr("Chrome-Erweiterung")

            ZVText {
                objectName: "chromeState"
                text: page.pickers.chromeStateText
            }
        }

        ZVSettingsRow {
            visible: page.pickers.showsSafariRow
            width: parent.width
            title: qsTr("Safari-Erweiterung")

            ZVText {
                visible: !page.pickers.safariOffersButton
                text: page.pickers.safariStateText
            }

            ZVButton {
                visible: page.pickers.safariOffersButton
                variant: ZVButtonStyle.Neutral
                size: ZVButtonStyle.Sm
                text: qsTr("In Safari einschalten")
                onClicked: page.pickers.openSafariExtensionSettings()
            }
        }

        ZVSettingsRow {
            width: parent.width
            title: qsTr("Feld verankern oder lösen")
            marks: page.marks
            setting: "anchorShortcut"

            FieldShortcutField {
                objectName: "anchorShortcutField"
                field: page.pickers.anchorShortcut
            }
        }

        ZVSettingsRow {
            width: parent.width
            title: qsTr("Nächstes Feld")
            marks: page.marks
            setting: "nextFieldShortcut"

            FieldShortcutField {
                objectName: "nextFieldShortcutField"
                field: page.pickers.nextFieldShortcut
            }
        }

        ZVSettingsRow {
            width: parent.width
            title: qsTr("Vorheriges Feld")
            marks: page.marks
            setting: "previousFieldShortcut"

            FieldShortcutField {
                objectName: "previousFieldShortcutField"
                field: page.pickers.previousFieldShortcut
            }
        }
    }

    Item {
        width: parent ? parent.width : 0
        height: setupButton.implicitHeight

        ZVButton {
            id: setupButton

            objectName: "startSetupButton"
            x: 12
            variant: ZVButtonStyle.Neutral
            size: ZVButtonStyle.Sm
            text: qsTr("Einrichtung starten")
            onClicked: page.pickers.startSetup()
        }
    }
}
