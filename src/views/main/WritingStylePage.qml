import QtQuick
import ZelvanVoice.Components
import ZelvanVoice.Views

// "Schreibstil": pick a kind of program, then switch its style group and options. The chosen
// group is the page's own state and starts at e-mail every time the page is built.
SettingsPage {
    id: page

    required property WritingStyleModel model
    required property SettingMarks marks
    property int selected: 0
    readonly property var rows: page.model.switchRows[page.selected] ?? []

    // A group's row shows whether it is the chosen one and chooses it.
    function wireGroup(row: ZVChoiceRow, index: int) {
        row.selected = Qt.binding(() => page.selected === index);
        row.picked.connect(() => page.selected = index);
    }

    title: qsTr("Schreibstil")

    SettingsGroup {
        Column {
            width: parent ? parent.width : 0
            spacing: 4

            Repeater {
                model: page.model.groups
                onItemAdded: (index, item) => page.wireGroup(item as ZVChoiceRow, index)

                ZVChoiceRow {
                    required property var modelData
                    required property int index

                    objectName: "styleGroup" + index
                    width: parent ? parent.width : 0
                    title: modelData.title
                    desc: modelData.desc
                    titleBadge: modelData.badge
                    deviates: false
                }
            }
        }
    }

    SettingsGroup {
        Repeater {
            model: page.rows
            onItemAdded: (index, item) => (item as ZVSettingsRow).marks = page.marks

            ZVSettingsRow {
                id: switchRow

                required property var modelData

                objectName: "styleSwitch-" + (modelData.kind === "group" ? "group" : modelData.option)
                width: parent ? parent.width : 0
                title: modelData.title
                setting: modelData.setting
                enabled: modelData.enabled
                opacity: modelData.enabled ? 1 : 0.55

                ZVToggle {
                    objectName: "toggle"
                    checked: switchRow.modelData.checked
                    onToggled: {
                        if (switchRow.modelData.kind === "group")
                            page.model.setGroupEnabled(page.selected, checked);
                        else
                            page.model.setOption(page.selected, switchRow.modelData.option, checked);
                    }
                }
            }
        }
    }
}
