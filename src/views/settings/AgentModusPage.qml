import QtQuick
import ZelvanVoice.Components
import ZelvanVoice.Views

// "Agent-Modus": the switch, the three integrations with their state and last message, the
// receiver's failure, the notification, voice-mode, voice, shortcut and panel options, and the
// removal of the integration.
SettingsPage {
    id: page

    required property AgentModusPageModel model
    required property MainShortcutFields shortcuts
    required property SettingMarks marks

    title: qsTr("Agent-Modus")
    Component.onCompleted: page.model.shown()
    Component.onDestruction: page.model.hidden()

    SettingsGroup {
        objectName: "group-agent"

        ZVSettingsRow {
            objectName: "row-agentModusAktiv"
            width: parent ? parent.width : 0
            title: qsTr("Agent-Modus aktivieren")
            marks: page.marks
            setting: "agentModusAktiv"

            ZVToggle {
                objectName: "toggle"
                checked: page.model.aktiv
                onToggled: page.model.setAktiv(checked)
            }
        }

        ZVGroupNote {
            width: parent ? parent.width : 0
            text: qsTr("Richtet die ZelvanVoice-Integration für Claude Code, Codex und Grok ein. Meldungen deiner Sessions sammeln sich im Agent-Panel, das du über das Symbol in der Leiste öffnest.")
        }

        Repeater {
            model: page.model.integrations

            ZVSettingsRow {
                id: integrationRow

                required property var modelData

                objectName: "row-integration-" + modelData.key
                width: parent ? parent.width : 0
                title: modelData.title

                // The state and, once set up, the last message: side by side where the row
                // leaves room for both, else one under the other; each wraps rather than being cut.
                Item {
                    id: statusLine

                    readonly property real raum: Math.max(0, integrationRow.controlRoom)
                    readonly property bool mitMeldung: integrationRow.modelData.installed
                    readonly property bool nebeneinander: !statusLine.mitMeldung || statusText.implicitWidth + 10
                                                          + lastMessage.implicitWidth <= statusLine.raum

                    width: Math.min(statusLine.raum, statusLine.nebeneinander ? statusText.implicitWidth
                                                                                + (statusLine.mitMeldung ? 10 + lastMessage.implicitWidth : 0)
                                                                              : Math.max(statusText.implicitWidth, lastMessage.implicitWidth))
                    height: statusLine.nebeneinander ? Math.max(statusText.height, statusLine.mitMeldung ? lastMessage.y
                                                                                                           + lastMessage.height : 0)
                                                     : lastMessage.y + lastMessage.height

                    ZVText {
                        id: statusText

                        objectName: "integrationStatus"
                        width: Math.min(implicitWidth, statusLine.width)
                        textStyle: ZVTextStyles.body
                        text: integrationRow.modelData.status
                        wrapMode: Text.Wrap
                    }

                    ZVText {
                        id: lastMessage

                        objectName: "integrationLastMessage"
                        visible: statusLine.mitMeldung
                        x: statusLine.nebeneinander ? statusText.width + 10 : 0
                        y: statusLine.nebeneinander ? Math.max(0, statusText.baselineOffset - lastMessage.baselineOffset)
                                                    : statusText.height + 2
                        width: Math.min(implicitWidth, statusLine.nebeneinander ? Math.max(0, statusLine.width - x)
                                                                                : statusLine.width)
                        textStyle: ZVTextStyles.note
                        text: integrationRow.modelData.lastMessage
                        wrapMode: Text.Wrap
                    }
                }
            }
        }

        ZVFieldNote {
            objectName: "receiverError"
            visible: page.model.empfaengerFehler !== ""
            width: parent ? parent.width : 0
            tone: ZVFieldNote.Danger
            text: page.model.empfaengerFehler
        }

        ZVSettingsRow {
            objectName: "row-agentPanel"
            visible: page.model.aktiv
            width: parent ? parent.width : 0
            title: qsTr("Agent-Panel")

            ZVButton {
                objectName: "openPanelButton"
                variant: ZVButtonStyle.Neutral
                size: ZVButtonStyle.Sm
                text: qsTr("Panel öffnen")
                onClicked: page.model.openPanel()
            }
        }

        AgentSwitchRow {
            visible: page.model.aktiv
            width: parent ? parent.width : 0
            model: page.model
            marks: page.marks
            title: qsTr("Panel folgt beim Wechsel der Arbeitsfläche")
            setting: "agentPanelFolgtSpaces"
        }
    }

    SettingsGroup {
        title: qsTr("Mitteilungen")

        AgentSwitchRow {
            width: parent ? parent.width : 0
            model: page.model
            marks: page.marks
            title: qsTr("Mitteilung, wenn ein Agent fertig ist")
            setting: "agentFertigMitteilungen"
        }
    }

    SettingsGroup {
        title: qsTr("Sprachmodus")

        AgentSwitchRow {
            width: parent ? parent.width : 0
            model: page.model
            marks: page.marks
            title: qsTr("Sprachmodus")
            subtitle: qsTr("Neue Meldungen und fertige Antworten werden vorgelesen; du antwortest per Stimme und schickst mit „Senden“ ab.")
            setting: "agentFreisprechen"
        }
        AgentSwitchRow {
            width: parent ? parent.width : 0
            model: page.model
            marks: page.marks
            title: qsTr("Bei Anrufen pausieren")
            setting: "agentAutoPause"
        }

        ZVSettingsRow {
            objectName: "row-agentStimme"
            width: parent ? parent.width : 0
            title: qsTr("Stimme")
            marks: page.marks
            setting: "agentStimme"

            Row {
                spacing: 16

                ZVButton {
                    objectName: "voiceSampleButton"
                    anchors.verticalCenter: parent.verticalCenter
                    variant: ZVButtonStyle.Text
                    size: ZVButtonStyle.Sm
                    text: qsTr("Probe hören")
                    onClicked: page.model.playVoiceSample()
                }

                ZVMenuPicker {
                    objectName: "agentStimmePicker"
                    anchors.verticalCenter: parent.verticalCenter
                    labelCap: 280
                    selection: page.model.stimme
                    rows: page.model.stimmeRows
                    onPicked: value => page.model.setStimme(value)
                }
            }
        }

        ZVSettingsRow {
            objectName: "row-agentVorleseUmfang"
            width: parent ? parent.width : 0
            title: qsTr("Vorlese-Umfang")
            marks: page.marks
            setting: "agentVorleseUmfang"

            ZVMenuPicker {
                objectName: "agentVorleseUmfangPicker"
                labelCap: 280
                selection: page.model.vorleseUmfang
                rows: page.model.vorleseUmfangRows
                onPicked: value => page.model.setVorleseUmfang(value)
            }
        }

        ZVSettingsRow {
            objectName: "row-agentHoerWartezeit"
            width: parent ? parent.width : 0
            title: qsTr("Wartezeit nach dem Vorlesen")
            marks: page.marks
            setting: "agentHoerWartezeit"

            ZVMenuPicker {
                objectName: "agentHoerWartezeitPicker"
                labelCap: 280
                selection: page.model.hoerWartezeit
                rows: page.model.hoerWartezeitRows
                onPicked: value => page.model.setHoerWartezeit(value)
            }
        }

        ZVSettingsRow {
            objectName: "row-agentHoerPause"
            width: parent ? parent.width : 0
            title: qsTr("Pause bis zur Rückfrage")
            marks: page.marks
            setting: "agentHoerPause"

            ZVMenuPicker {
                objectName: "agentHoerPausePicker"
                labelCap: 280
                selection: page.model.hoerPause
                rows: page.model.hoerPauseRows
                onPicked: value => page.model.setHoerPause(value)
            }
        }

        ZVSettingsRow {
            objectName: "row-agentBedenkzeit"
            width: parent ? parent.width : 0
            title: qsTr("Bedenkzeit nach „Warte“")
            marks: page.marks
            setting: "agentBedenkzeit"

            ZVMenuPicker {
                objectName: "agentBedenkzeitPicker"
                labelCap: 280
                selection: page.model.bedenkzeit
                rows: page.model.bedenkzeitRows
                onPicked: value => page.model.setBedenkzeit(value)
            }
        }
    }

    SettingsGroup {
        title: qsTr("Tastenkürzel")

        ZVSettingsRow {
            objectName: "row-agentShortcut"
            width: parent ? parent.width : 0
            title: qsTr("Älteste offene Meldung öffnen")
            marks: page.marks
            setting: "agentShortcut"

            MainShortcutField {
                objectName: "agentShortcutField"
                field: page.shortcuts.agent
            }
        }
    }

    SettingsGroup {
        objectName: "group-removal"

        ZVSettingsRow {
            objectName: "row-removal"
            width: parent ? parent.width : 0
            title: qsTr("Integration entfernen")

            ZVButton {
                objectName: "removeButton"
                variant: ZVButtonStyle.DangerText
                size: ZVButtonStyle.Sm
                text: qsTr("Entfernen")
                onClicked: page.model.requestRemoval()
            }
        }
    }
}
