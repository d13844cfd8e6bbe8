import QtQuick
import ZelvanVoice.Components
import ZelvanVoice.Views

// qmllint disable unqualified deferred-property-id

// "Veredelung": how strongly the language model reworks a dictation, one choice row per option.
SettingsPage {
    id: page

    required property EnhancementModel model
    required property SettingMarks marks

    title: qsTr("Veredelung")

    Column {
        width: parent ? parent.width : 0
        spacing: 4

        Repeater {
            model: page.model.options

            ZVChoiceRow {
                required property var modelData
                required property int index

                objectName: "enhancementOption" + index
                width: parent.width
                title: modelData.title
                desc: modelData.desc
                selected: modelData.selected
                marks: page.marks
                setting: "enhancementLevel"
                deviates: modelData.deviates
                interactive: modelData.interactive
                onPicked: page.model.pick(index)
            }
        }
    }
}
