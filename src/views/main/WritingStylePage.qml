import QtQuick
import ZelvanVoice.Components
import ZelvanVoice.Views

// qmllint disable unqualified deferred-property-id

// "Schreibstil": pick a kind of program, then switch its style group and options. The chosen
// group is the page's own state and starts at e-mail every time the page is built.
SettingsPage {
    id: page

    required property WritingStyleModel model
    required property SettingMarks marks
    property int selected: 0
    readonly property var rows: page.model.switchRows[page.selected] ?? []

    title: qsTr("Schreibstil")

    SettingsGroup {
        Column {
            width: parent ? parent.width : 0
            spacing: 4

            Repeater {
                model: page.model.groups

                ZVChoiceRow {
                    required property var modelData
                    required property int index

                    objectName: "styleGroup" + index
                    width: parent.width
                    title: modelData.title
                    desc: modelData.desc
                    titleBadge: modelData.badge
                    selected: page.selected === index
                    deviates: false
                    onPicked: page.selected = index
                }
            }
        }
    }

    SettingsGroup {
        Repeater {
            model: page.rows

            ZVSettingsRow {
                id: switchRow

                required property var modelData

                objectName: "styleSwitch-" + (modelData.kind === "group" ? "group" : modelData.option)
                width: parent ? parent.width : 0
                title: modelData.title
                marks: page.marks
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
