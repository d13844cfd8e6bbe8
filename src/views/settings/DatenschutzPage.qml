import QtQuick
import ZelvanVoice.Components
import ZelvanVoice.Views

// "Daten & Privatsphäre": the general retention (a shorter one is confirmed first), the
// context-text switch, and the permissions.
SettingsPage {
    id: page

    required property PrivacyPageModel model
    required property PermissionsModel permissions
    required property SettingMarks marks

    title: qsTr("Daten & Privatsphäre")

    SettingsGroup {
        ZVSettingsRow {
            objectName: "row-retention"
            width: parent ? parent.width : 0
            title: qsTr("Lokale Datenaufbewahrung")
            marks: page.marks
            setting: "transcriptRetention"

            ZVMenuPicker {
                objectName: "retentionPicker"
                labelCap: 280
                selection: page.model.retention
                rows: page.model.retentionRows
                onPicked: value => page.model.chooseRetention(value)
            }
        }

        Item {
            visible: page.model.showsOwnRetentionNotice
            width: 1
            height: 8
        }

        ZVNotice {
            objectName: "ownRetentionNotice"
            visible: page.model.showsOwnRetentionNotice
            width: parent ? parent.width : 0
            tone: ZVNotice.Info
            text: qsTr("Für Spezialdiktate (z. B. Medizin oder Recht) gilt eine eigene Aufbewahrung – einstellbar im jeweiligen Modul.")
        }

        // As much room below the notice as above it: the next row's title would touch its frame.
        Item {
            visible: page.model.showsOwnRetentionNotice
            width: 1
            height: 8
        }

        ZVSettingsRow {
            objectName: "row-fieldContext"
            width: parent ? parent.width : 0
            title: qsTr("Text am Cursor mitverwenden")
            subtitle: qsTr("Beim Diktieren liest ZelvanVoice den Text rund um die Einfügestelle mit und nutzt ihn, damit Namen und Fachbegriffe richtig geschrieben werden. Der Text wird nur zur Verarbeitung des Diktats verwendet und nicht gespeichert.")
            marks: page.marks
            setting: "fieldContextEnabled"

            ZVToggle {
                objectName: "toggle"
                checked: page.model.fieldContextEnabled
                onToggled: page.model.setFieldContextEnabled(checked)
            }
        }
    }

    BerechtigungenSection {
        objectName: "permissions"
        model: page.permissions
    }
}
