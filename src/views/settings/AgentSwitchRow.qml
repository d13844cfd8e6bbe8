import QtQuick
import ZelvanVoice.Components
import ZelvanVoice.Views

// One switch of the agent-mode page: a settings row whose toggle reads and writes the
// settings-store property named by `setting` (also the setting's name for its default marker).
ZVSettingsRow {
    id: row

    required property AgentModusPageModel model

    objectName: "row-" + row.setting

    ZVToggle {
        objectName: "toggle"
        checked: row.model.revision >= 0 && row.model.flag(row.setting)
        onToggled: row.model.setFlag(row.setting, checked)
    }
}
