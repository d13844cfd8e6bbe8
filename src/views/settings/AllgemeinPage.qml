import QtQuick
import ZelvanVoice.Components
import ZelvanVoice.Views

// qmllint disable unqualified deferred-property-id

// "Allgemein": the shortcuts and wake words, the dictation languages, the sounds and notices
// around a dictation, and the interface language and appearance. Every control writes its setting
// at once.
SettingsPage {
    id: page

    required property GeneralPageModel model
    required property MainShortcutFields shortcuts
    required property LanguageSelectorModel languages
    required property SettingMarks marks

    title: qsTr("Allgemein")

    // A new sound while the page is shown plays its preview (opening the page plays nothing).
    Connections {
        function onSoundChanged() {
            page.model.playSoundPreview();
        }

        target: page.model
    }

    SettingsGroup {
        title: qsTr("Tastenkürzel")

        ZVSettingsRow {
            width: parent ? parent.width : 0
            title: qsTr("Primäres Kürzel")
            marks: page.marks
            setting: "primaryShortcut"

            MainShortcutField {
                objectName: "primaryShortcutField"
                field: page.shortcuts.dictation
            }
        }

        ZVSettingsRow {
            width: parent ? parent.width : 0
            title: qsTr("Schnell ins Wörterbuch")
            marks: page.marks
            setting: "quickDictionaryShortcut"

            HotkeyRecorderField {
                objectName: "quickDictionaryShortcutField"
                recorder: page.model.quickDictionaryRecorder
                shortcut: page.model.quickDictionaryShortcut
                hasShortcut: page.model.hasQuickDictionaryShortcut
                emptyLabel: qsTr("Aufnehmen")
                clearable: true
                compact: false
                onCleared: page.model.clearQuickDictionaryShortcut()
            }
        }

        ZVSettingsRow {
            width: parent ? parent.width : 0
            title: qsTr("Assistent fragen")
            marks: page.marks
            setting: "assistantShortcut"

            MainShortcutField {
                objectName: "assistantShortcutField"
                field: page.shortcuts.assistant
            }
        }

        ZVSettingsRow {
            width: parent ? parent.width : 0
            title: qsTr("Weckwort")
            marks: page.marks
            setting: "quickTriggers"

            WeckwortButton {
                objectName: "wakeWordButton"
                triggers: page.model.wakeWords
                onEdited: triggers => page.model.setWakeWords(triggers)
            }
        }

        ZVSettingsRow {
            width: parent ? parent.width : 0
            title: qsTr("Live-Übersetzung")
            marks: page.marks
            setting: "translationShortcut"

            MainShortcutField {
                objectName: "translationShortcutField"
                field: page.shortcuts.translation
            }
        }
    }

    SettingsGroup {
        title: qsTr("Diktiersprache")

        LanguageSelector {
            objectName: "languageSelector"
            width: parent ? parent.width : 0
            languages: page.languages
        }
    }

    SettingsGroup {
        title: qsTr("Beim Diktieren")

        ZVSettingsRow {
            objectName: "row-startSound"
            width: parent ? parent.width : 0
            title: qsTr("Töne bei Start und Ende")
            marks: page.marks
            setting: "dictationStartSound"

            ZVToggle {
                objectName: "toggle"
                checked: page.model.startSound
                onToggled: page.model.setStartSound(checked)
            }
        }

        ZVSettingsRow {
            objectName: "row-sound"
            width: parent ? parent.width : 0
            title: qsTr("Klang")
            marks: page.marks
            setting: "diktatKlang"
            enabled: page.model.startSound
            opacity: page.model.startSound ? 1 : 0.55

            Row {
                spacing: 16

                ZVButton {
                    objectName: "previewButton"
                    anchors.verticalCenter: parent.verticalCenter
                    variant: ZVButtonStyle.Text
                    size: ZVButtonStyle.Sm
                    text: qsTr("Probe hören")
                    onClicked: page.model.playSoundPreview()
                }

                ZVMenuPicker {
                    objectName: "soundPicker"
                    anchors.verticalCenter: parent.verticalCenter
                    labelCap: 280
                    selection: page.model.sound
                    rows: page.model.soundRows
                    onPicked: value => page.model.setSound(value)
                }
            }
        }

        ZVSettingsRow {
            objectName: "row-pauseOtherAudio"
            width: parent ? parent.width : 0
            title: qsTr("Andere Wiedergabe stummschalten")
            marks: page.marks
            setting: "pauseOtherAudioWhileDictating"

            ZVToggle {
                objectName: "toggle"
                checked: page.model.pauseOtherAudio
                onToggled: page.model.setPauseOtherAudio(checked)
            }
        }

        ZVSettingsRow {
            objectName: "row-notificationPosition"
            width: parent ? parent.width : 0
            title: qsTr("Position der Hinweise")
            marks: page.marks
            setting: "notificationPosition"

            ZVSegmentedControl {
                objectName: "positionControl"
                options: page.model.positionOptions
                selection: page.model.notificationPosition
                onSelected: value => page.model.setNotificationPosition(value)
            }
        }
    }

    SettingsGroup {
        title: qsTr("Anzeigesprache & Oberfläche")

        ZVSettingsRow {
            objectName: "row-uiLanguage"
            width: parent ? parent.width : 0
            title: qsTr("Sprache der App")
            subtitle: qsTr("Gilt nach einem Neustart.")

            ZVSegmentedControl {
                objectName: "uiLanguageControl"
                options: page.model.uiLanguageOptions
                selection: page.model.uiLanguage
                onSelected: value => page.model.setUiLanguage(value)
            }
        }

        ZVSettingsRow {
            objectName: "row-appearance"
            width: parent ? parent.width : 0
            title: qsTr("Erscheinungsbild")
            marks: page.marks
            setting: "appearanceMode"

            ZVSegmentedControl {
                objectName: "appearanceControl"
                options: page.model.appearanceOptions
                selection: page.model.appearance
                onSelected: value => page.model.setAppearance(value)
            }
        }
    }
}
