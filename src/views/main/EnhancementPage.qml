import QtQuick
import ZelvanVoice.Components
import ZelvanVoice.Views

// "Veredelung": how strongly the language model reworks a dictation, one choice row per option.
SettingsPage {
    id: page

    required property EnhancementModel model
    required property SettingMarks marks

    // An option's row carries the setting's mark and picks its option.
    function wireOption(row: ZVChoiceRow, index: int) {
        row.marks = page.marks;
        row.picked.connect(() => page.model.pick(index));
    }

    title: qsTr("Veredelung")

    Column {
        width: parent ? parent.width : 0
        spacing: 4

        Repeater {
            model: page.model.options
            onItemAdded: (index, item) => page.wireOption(item as ZVChoiceRow, index)

            ZVChoiceRow {
                required property var modelData
                required property int index

                objectName: "enhancementOption" + index
                width: parent ? parent.width : 0
                title: modelData.title
                desc: modelData.desc
                selected: modelData.selected
                setting: "enhancementLevel"
                deviates: modelData.deviates
                interactive: modelData.interactive
            }
        }
    }
}
