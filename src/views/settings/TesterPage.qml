import QtQuick
import QtQuick.Controls
import ZelvanVoice.Components
import ZelvanVoice.Views

// "Tester · intern": the switches that change how dictation, insertion, the history and the panels
// behave, the summary of the settings that differ from their defaults, the view as an ordinary
// user, and the tools. Every control writes straight into the settings store.
SettingsPage {
    id: page

    required property TesterPageModel model
    required property MainShortcutFields shortcuts
    required property SettingMarks marks

    title: qsTr("Tester · intern")

    SettingsGroup {
        objectName: "group-ansicht"
        title: qsTr("Ansicht")

        Column {
            objectName: "deviationSummary"
            visible: !page.model.testerViewAsUser
            width: parent ? parent.width : 0
            leftPadding: 12
            spacing: 4

            Row {
                spacing: 8

                ZVDefaultMarker {
                    anchors.verticalCenter: parent.verticalCenter
                    deviates: page.model.deviationCount > 0
                }

                ZVText {
                    objectName: "summaryText"
                    textStyle: ZVTextStyles.body
                    text: page.model.summaryText
                }
            }

            Repeater {
                model: page.model.summaryLines

                ZVText {
                    required property string modelData

                    x: 16
                    textStyle: ZVTextStyles.note
                    text: modelData
                }
            }
        }

        ZVSettingsRow {
            objectName: "row-testerViewAsUser"
            width: parent ? parent.width : 0
            title: qsTr("Wie ein normaler Nutzer anzeigen")

            ZVToggle {
                objectName: "toggle"
                checked: page.model.testerViewAsUser
                onToggled: page.model.setFlag("testerViewAsUser", checked)
            }
        }

        ZVGroupNote {
            width: parent ? parent.width : 0
            text: qsTr("Blendet alle Tester-Ansichten aus und diktiert mit den regulären Standardwerten – nur dieser Eintrag bleibt sichtbar, um zurückzuschalten. Deine Tester-Einstellungen bleiben gespeichert.")
        }

        ZVGroupNote {
            objectName: "viewAsUserNote"
            visible: page.model.testerViewAsUser
            width: parent ? parent.width : 0
            text: qsTr("Nutzer-Ansicht aktiv: Die Regler auf dieser Seite sind gespeichert, wirken aber erst wieder, wenn du oben zurückschaltest.")
        }
    }

    SettingsGroup {
        title: qsTr("Tastenkürzel")

        ZVSettingsRow {
            objectName: "row-triggerMode"
            width: parent ? parent.width : 0
            title: qsTr("Auslöse-Modus")
            marks: page.marks
            setting: "triggerMode"

            ZVSegmentedControl {
                objectName: "triggerModeControl"
                options: page.model.triggerModeOptions
                selection: page.model.triggerMode
                onSelected: value => page.model.setTriggerMode(value)
            }
        }

        ZVSettingsRow {
            objectName: "row-secondaryShortcut"
            width: parent ? parent.width : 0
            title: qsTr("Zweites Kürzel")
            marks: page.marks
            setting: "secondaryShortcut"

            MainShortcutField {
                objectName: "secondaryShortcutField"
                field: page.shortcuts.secondary
            }
        }
    }

    SettingsGroup {
        title: qsTr("Diktiersprache")

        TesterSwitchRow {
            width: parent ? parent.width : 0
            model: page.model
            marks: page.marks
            title: qsTr("Sprachwechsel mitten im Satz")
            setting: "multilingual"
        }
    }

    SettingsGroup {
        title: qsTr("Spracherkennung (Test)")

        ZVSettingsRow {
            objectName: "row-testerSttEngine"
            width: parent ? parent.width : 0
            title: qsTr("Engine")
            marks: page.marks
            setting: "testerSttEngine"

            ZVSegmentedControl {
                objectName: "sttEngineControl"
                options: page.model.sttEngineOptions
                selection: page.model.sttEngine
                onSelected: value => page.model.setSttEngine(value)
            }
        }

        TesterSwitchRow {
            width: parent ? parent.width : 0
            model: page.model
            marks: page.marks
            title: qsTr("Vergleichs-Transkript")
            setting: "testerShadowCompare"
        }
        TesterSwitchRow {
            width: parent ? parent.width : 0
            model: page.model
            marks: page.marks
            title: qsTr("Automatik-Zeichen der Engine behalten")
            setting: "testerKeepEngineMarks"
        }
        TesterSwitchRow {
            width: parent ? parent.width : 0
            model: page.model
            marks: page.marks
            title: qsTr("Erkennung programmspezifisch verbessern")
            setting: "appContextDetection"
        }
    }

    SettingsGroup {
        title: qsTr("Einfügen")

        TesterSwitchRow {
            width: parent ? parent.width : 0
            model: page.model
            marks: page.marks
            title: qsTr("Leerzeichen nach dem Einfügen")
            setting: "spaceAfterInsert"
        }
        TesterSwitchRow {
            width: parent ? parent.width : 0
            model: page.model
            marks: page.marks
            title: qsTr("Ausgabe in Kleinbuchstaben")
            setting: "lowercaseOutput"
        }
        TesterSwitchRow {
            width: parent ? parent.width : 0
            model: page.model
            marks: page.marks
            title: qsTr("Fokus nach verankertem Einfügen zurückgeben")
            setting: "testerAnchorFocusReturn"
        }
    }

    SettingsGroup {
        title: qsTr("Ankündigungen")

        TesterSwitchRow {
            width: parent ? parent.width : 0
            model: page.model
            marks: page.marks
            title: qsTr("Live-Ankündigungen ungefiltert zeigen")
            setting: "testerShowLiveAnnouncements"
        }
    }

    SettingsGroup {
        title: qsTr("Verlauf")

        TesterSwitchRow {
            width: parent ? parent.width : 0
            model: page.model
            marks: page.marks
            title: qsTr("Einträge aufklappen")
            setting: "testerHistoryDetails"
        }
        TesterSwitchRow {
            width: parent ? parent.width : 0
            model: page.model
            marks: page.marks
            title: qsTr("Komplettes Diktat in der Vorschau")
            setting: "historyFullText"
        }
    }

    SettingsGroup {
        title: qsTr("Oberfläche")

        TesterSwitchRow {
            width: parent ? parent.width : 0
            model: page.model
            marks: page.marks
            title: qsTr("Live-Textvorschau")
            setting: "liveTextPreview"
        }
    }

    SettingsGroup {
        objectName: "group-werkzeuge"
        title: qsTr("Werkzeuge")

        ZVSettingsRow {
            objectName: "row-diagnostics"
            width: parent ? parent.width : 0
            title: qsTr("Diagnosedaten")

            ZVButton {
                objectName: "diagnosticsButton"
                variant: ZVButtonStyle.Neutral
                size: ZVButtonStyle.Sm
                text: qsTr("Diagnose senden")
                onClicked: page.model.sendDiagnostics()
            }
        }

        ZVGroupNote {
            width: parent ? parent.width : 0
            text: qsTr("Sendet auf Anfrage des Supports technische Angaben zur App. Diktatinhalte werden nicht übertragen.")
        }

        FreisprechSondeKarte {
            objectName: "freisprechSondeKarte"
            width: parent ? parent.width : 0
            model: page.model
        }

        ZVSettingsRow {
            objectName: "row-updates"
            width: parent ? parent.width : 0
            title: qsTr("Software-Updates")

            ZVButton {
                objectName: "updateButton"
                variant: ZVButtonStyle.Neutral
                size: ZVButtonStyle.Sm
                text: qsTr("Nach Updates suchen")
                enabled: !page.model.updateChecking
                onClicked: page.model.checkForUpdates()
            }
        }

        Row {
            objectName: "updateStatus"
            visible: page.model.updateStatus !== ""
            spacing: 6

            BusyIndicator {
                visible: page.model.updateChecking
                width: 14
                height: 14
                running: visible
            }

            ZVText {
                objectName: "updateStatusText"
                textStyle: ZVTextStyles.note
                text: page.model.updateStatus
            }
        }

        ZVSettingsRow {
            objectName: "row-resetOnboarding"
            width: parent ? parent.width : 0
            title: qsTr("Onboarding zurücksetzen")

            ZVButton {
                objectName: "resetOnboardingButton"
                variant: ZVButtonStyle.Neutral
                size: ZVButtonStyle.Sm
                text: qsTr("Zurücksetzen")
                onClicked: page.model.resetOnboarding()
            }
        }

        ZVGroupNote {
            width: parent ? parent.width : 0
            text: qsTr("Setzt das Onboarding-Gate zurück – der Einrichtungs-Flow startet danach sofort erneut. Einstellungen bleiben erhalten.")
        }
    }

    SettingsGroup {
        title: qsTr("Startseite")

        TesterSwitchRow {
            width: parent ? parent.width : 0
            model: page.model
            marks: page.marks
            title: qsTr("Willkommens-Hero erzwingen")
            setting: "forceWelcomeBanner"
        }
    }
}
