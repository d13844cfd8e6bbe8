import QtQuick
import ZelvanVoice.Components
import ZelvanVoice.Views

// "Live-Übersetzung": source and target language, recent targets as chips, the switch, and two
// notes on what translation limits.
SettingsPage {
    id: page

    required property LiveTranslationModel model
    required property SettingMarks marks
    property bool showSourcePicker: false
    property bool showTargetPicker: false

    // A recent target's chip removes that target from the recent ones.
    function wireChip(chip: ZVToken, code: string) {
        chip.removeClicked.connect(() => page.model.removeRecent(code));
    }

    title: qsTr("Live-Übersetzung")

    SettingsGroup {
        title: qsTr("Sprachen")

        ZVSettingsRow {
            width: parent.width
            title: qsTr("Ausgangssprache")
            subtitle: page.model.sourceSubtitle
            controlColumnWidth: 460

            SettingsPopupButton {
                id: sourceButton

                objectName: "sourceButton"
                label: page.model.sourceLabel
                onClicked: page.showSourcePicker = true

                AdaptivePopover {
                    objectName: "sourcePopover"
                    anchorItem: sourceButton
                    arrowEdge: Qt.TopEdge
                    padding: 0
                    focus: true
                    presented: page.showSourcePicker
                    onDismissed: page.showSourcePicker = false
                    onAboutToShow: sourcePicker.reset()

                    LanguagePickerPopover {
                        id: sourcePicker

                        objectName: "sourcePicker"
                        pool: page.model.sourcePool
                        leadingLabel: page.model.followMainLabel
                        onSelected: code => {
                            page.model.chooseSource(code);
                            page.showSourcePicker = false;
                        }
                        onLeadingTriggered: {
                            page.model.followMainLanguage();
                            page.showSourcePicker = false;
                        }
                    }
                }
            }
        }

        ZVSettingsRow {
            width: parent.width
            title: qsTr("Zielsprache")
            controlColumnWidth: 460

            ZVMenuPicker {
                objectName: "targetPicker"
                rows: page.model.targetRows
                selection: page.model.target
                labelCap: 280
                onPicked: value => page.model.chooseTarget(value)
            }
        }

        ZVSettingsRow {
            width: parent.width
            title: qsTr("Weitere Zielsprachen")
            controlColumnWidth: 460

            ZVFlowLayout {
                width: 460
                spacing: 8
                lineSpacing: 8

                Repeater {
                    model: page.model.chips
                    onItemAdded: (index, item) => page.wireChip(item as ZVToken, page.model.chips[index].code)

                    ZVToken {
                        required property var modelData

                        objectName: "recentTarget-" + modelData.code
                        label: modelData.label
                        canRemove: true
                        removalTooltip: qsTr("Entferne")
                    }
                }

                ZVToken {
                    id: addChip

                    objectName: "addTargetChip"
                    label: qsTr("Sprache")
                    isAddChip: true
                    enabled: page.model.addPool.length > 0
                    onAddClicked: page.showTargetPicker = true

                    AdaptivePopover {
                        objectName: "targetAddPopover"
                        anchorItem: addChip
                        arrowEdge: Qt.TopEdge
                        padding: 0
                        focus: true
                        presented: page.showTargetPicker
                        onDismissed: page.showTargetPicker = false
                        onAboutToShow: targetAddPicker.reset()

                        LanguagePickerPopover {
                            id: targetAddPicker

                            objectName: "targetAddPicker"
                            pool: page.model.addPool
                            onSelected: code => {
                                page.model.chooseTarget(code);
                                page.showTargetPicker = false;
                            }
                        }
                    }
                }
            }
        }

        ZVSettingsRow {
            width: parent.width
            title: qsTr("Übersetzung aktiv")
            subtitle: qsTr("Jedes Diktat erscheint in der Zielsprache.")
            marks: page.marks
            setting: "translationEnabled"

            ZVToggle {
                objectName: "translationToggle"
                checked: page.model.enabled
                Accessible.name: qsTr("Übersetzung aktiv")
                onToggled: page.model.enabled = checked
            }
        }
    }

    SettingsGroup {
        ZVNotice {
            width: parent.width
            tone: ZVNotice.Info
            text: qsTr("Gesprochene Befehle wirken, wenn die gewählte Ausgangssprache Deutsch oder Englisch ist. In anderen Sprachen werden nur Satzzeichen automatisch gesetzt. Absatz- und Bearbeitungsbefehle gibt es dort nicht. Befehle mit Suchwort („markiere …“, „einfügen vor …“) sind bei aktiver Übersetzung nicht verfügbar.")
        }

        Item {
            width: 1
            height: 12
        }

        ZVNotice {
            width: parent.width
            tone: ZVNotice.Info
            text: qsTr("Im Fach-Modus (Medizin, Recht) pausiert die Übersetzung. Der Schalter bleibt an: das nächste normale Diktat wird wieder übersetzt.")
        }
    }
}
