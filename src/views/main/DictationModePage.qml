import QtQuick
import QtQuick.Controls
import ZelvanVoice.Components
import ZelvanVoice.Views

// "Diktat-Modus": the two output modes as cards, then punctuation and commands: the note, the
// live-translation notes, editing by voice, the wake-word warning and the command reference.
ScrollView {
    id: page

    required property DictationModePageModel model
    required property ModeStagePreviews previews
    required property SettingMarks marks
    readonly property DictationModePageState pageState: DictationModePageState {
        model: page.model
    }

    topPadding: 60
    leftPadding: 48
    rightPadding: 56
    bottomPadding: 32
    contentWidth: availableWidth
    ScrollBar.vertical.policy: ScrollBar.AsNeeded
    ScrollBar.horizontal.policy: ScrollBar.AlwaysOff
    Component.onCompleted: page.pageState.appeared()

    Column {
        id: column

        width: page.availableWidth

        ZVScreenTitle {
            width: parent.width
            title: qsTr("Diktat-Modus")
        }

        Item {
            width: 1
            height: 30
        }

        Row {
            id: cards

            readonly property real cardWidth: (Math.min(836, column.width) - 16) / 2
            readonly property real cardHeight: Math.max(standardCard.implicitHeight, liveCard.implicitHeight)

            spacing: 16

            ZVModeStage {
                id: standardCard

                objectName: "modeStandard"
                width: cards.cardWidth
                height: cards.cardHeight
                live: false
                title: qsTr("Standard")
                description: qsTr("Du sprichst, der fertige Text wird am Ende eingefügt.")
                selected: !page.model.live
                deviates: false
                marks: page.marks
                onPick: page.model.pick(false)

                ZVModeStagePreview {
                    anchors.fill: parent
                    previews: page.previews
                    live: false
                    saturation: standardCard.stageSaturation
                }
            }

            ZVModeStage {
                id: liveCard

                objectName: "modeLive"
                width: cards.cardWidth
                height: cards.cardHeight
                live: true
                title: qsTr("Live")
                description: qsTr("Der Text erscheint am Cursor, während du sprichst.")
                selected: page.model.live
                deviates: page.model.liveDeviates
                marks: page.marks
                onPick: page.model.pick(true)

                ZVModeStagePreview {
                    anchors.fill: parent
                    previews: page.previews
                    live: true
                    saturation: liveCard.stageSaturation
                }
            }
        }

        Item {
            width: 1
            height: 40
        }

        SettingsGroup {
            width: Math.min(760, column.width)
            title: qsTr("Satzzeichen und Befehle")

            ZVGroupNote {
                width: parent ? parent.width : 0
                text: qsTr("Satzzeichen werden automatisch gesetzt. Diktierte Zeichen und Befehle („Punkt“, „neuer Absatz“) gelten immer.")
            }

            Column {
                objectName: "translationNotes"
                visible: page.model.translationEnabled
                width: parent ? parent.width : 0
                topPadding: 16
                bottomPadding: 8
                spacing: 24

                ZVNotice {
                    width: parent.width
                    tone: ZVNotice.Info
                    text: qsTr("Bei eingeschalteter Live-Übersetzung wirken Befehle als eigenes, pausen-umgrenztes Kommando („Punkt“ allein sprechen); im Satzfluss werden Befehlswörter mitübersetzt. Satzzeichen setzt die Automatik.")
                }

                ZVNotice {
                    width: parent.width
                    tone: ZVNotice.Info
                    text: qsTr("Befehle mit Suchwort („markiere …“, „einfügen vor …“) sind bei aktiver Übersetzung nicht verfügbar.")
                }
            }

            Item {
                width: 1
                height: 24
            }

            ZVSettingsRow {
                objectName: "voiceEditRow"
                width: parent ? parent.width : 0
                title: qsTr("Bearbeiten per Stimme")
                subtitle: qsTr("Das ganze Diktat ist der Befehl.")
                marks: page.marks
                setting: "voiceEditCommands"

                ZVToggle {
                    objectName: "voiceEditToggle"
                    checked: page.model.voiceEdit
                    Accessible.name: qsTr("Bearbeiten per Stimme")
                    onToggled: page.model.voiceEdit = checked
                }
            }

            ZVFieldNote {
                objectName: "conflictNotice"
                visible: page.pageState.conflictNotice !== ""
                tone: ZVFieldNote.Danger
                text: page.pageState.conflictNotice
            }

            Item {
                width: 1
                height: 22
            }

            ZVLinkText {
                objectName: "commandReferenceLink"
                x: 12
                width: Math.max(0, (parent ? parent.width : 0) - 24)
                textStyle: ZVTextStyles.body.withSize(14).withWeight(ZVTextStyles.Medium)
                linkWeight: ZVTextStyles.Medium
                markdown: "[" + qsTr("Alle Befehle anzeigen") + "](zvaction://befehle)"
                onAction: page.model.openCommandReference()
            }

            ZVGroupNote {
                objectName: "testerHint"
                visible: page.model.testerUIActive
                width: parent ? parent.width : 0
                text: qsTr("Einzelne Diktierbefehle lassen sich unter „Tester · intern“ feinjustieren.")
            }
        }
    }
}
