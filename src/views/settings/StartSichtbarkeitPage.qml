import QtQuick
import ZelvanVoice.Components
import ZelvanVoice.Views

// "Start & Sichtbarkeit": start at login, and the two icons of which one always stays visible.
SettingsPage {
    id: page

    required property StartVisibilityModel model
    required property SettingMarks marks

    title: qsTr("Start & Sichtbarkeit")
    Component.onCompleted: page.model.refresh()

    SettingsGroup {
        title: qsTr("Start")

        ZVSettingsRow {
            objectName: "row-launchAtLogin"
            width: parent ? parent.width : 0
            title: qsTr("Start bei Anmeldung")
            marks: page.marks
            setting: "launchAtLogin"

            ZVToggle {
                objectName: "toggle"
                checked: page.model.launchAtLogin
                onToggled: page.model.setLaunchAtLogin(checked)
            }
        }
    }

    SettingsGroup {
        title: qsTr("Sichtbarkeit")

        ZVSettingsRow {
            objectName: "row-hideDockIcon"
            visible: page.model.offersDockIcon
            width: parent ? parent.width : 0
            title: qsTr("Dock-Symbol ausblenden")
            marks: page.marks
            setting: "hideDockIcon"

            ZVToggle {
                objectName: "toggle"
                checked: page.model.hideDockIcon
                onToggled: page.model.setHideDockIcon(checked)
            }
        }

        ZVSettingsRow {
            objectName: "row-hideMenuBarIcon"
            width: parent ? parent.width : 0
            title: page.model.offersDockIcon ? qsTr("Menüleisten-Symbol ausblenden") : qsTr("Symbol in der Leiste ausblenden")
            marks: page.marks
            setting: "menuBarIconVisible"

            ZVToggle {
                objectName: "toggle"
                checked: page.model.hideMenuBarIcon
                onToggled: page.model.setHideMenuBarIcon(checked)
            }
        }

        Item {
            visible: page.model.offersDockIcon
            width: 1
            height: 8
        }

        // Only beside the dock's row: without a dock there is no second icon to keep.
        ZVNotice {
            objectName: "iconNotice"
            visible: page.model.offersDockIcon
            width: parent ? parent.width : 0
            tone: ZVNotice.Info
            text: qsTr("Mindestens eines von beiden bleibt sichtbar, damit du das Fenster immer öffnen kannst.")
        }
    }
}
