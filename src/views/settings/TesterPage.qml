import QtQuick
import QtQuick.Controls
import ZelvanVoice.Components
import ZelvanVoice.Views

// "Tester · intern": the switches that change how dictation, insertion, the history and the panels
// behave, the single spoken commands and the filler words, the calibration of the recorder's label
// and of the clipboard's restore, the summary of the settings that differ from their defaults, the
// view as an ordinary user, and the tools. Every control writes straight into the settings store.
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
        objectName: "group-diktierbefehle"
        title: qsTr("Diktierbefehle")
        marks: page.marks
        setting: "disabledCommands"

        ZVGroupNote {
            width: parent ? parent.width : 0
            text: qsTr("Feinjustierung einzelner gesprochener Befehle – wirkt zusätzlich zu den Gruppen-Schaltern im Diktat-Modus. Der getunte Endstand wird der Release-Default.")
        }

        Item {
            width: parent ? parent.width : 0
            implicitHeight: commandButtons.implicitHeight

            Row {
                id: commandButtons

                x: 12
                spacing: 8

                ZVButton {
                    objectName: "enableAllCommands"
                    anchors.verticalCenter: parent.verticalCenter
                    variant: ZVButtonStyle.Neutral
                    size: ZVButtonStyle.Sm
                    text: qsTr("Alle aktivieren")
                    onClicked: page.model.enableAllCommands()
                }

                ZVButton {
                    objectName: "disableAllCommands"
                    anchors.verticalCenter: parent.verticalCenter
                    variant: ZVButtonStyle.Neutral
                    size: ZVButtonStyle.Sm
                    text: qsTr("Alle deaktivieren")
                    onClicked: page.model.disableAllCommands()
                }
            }
        }

        // qmllint disable unqualified
        // (this qmllint does not follow the ids of an outer delegate into an inner one)
        Repeater {
            model: page.model.commandGroups

            Column {
                id: commandGroup

                required property var modelData

                width: parent ? parent.width : 0

                Item {
                    width: commandGroup.width
                    implicitHeight: 16 + groupHeading.implicitHeight + 4

                    ZVText {
                        id: groupHeading

                        x: 12
                        y: 16
                        width: parent.width - 24
                        textStyle: ZVTextStyles.heading.withSize(13)
                        text: commandGroup.modelData.heading
                    }
                }

                Repeater {
                    model: commandGroup.modelData.commands

                    SettingsLabelRow {
                        id: commandRow

                        required property var modelData

                        objectName: "command-" + commandRow.modelData.id
                        width: commandGroup.width
                        label: Row {
                            spacing: 12

                            ZVText {
                                width: 36
                                anchors.verticalCenter: parent.verticalCenter
                                horizontalAlignment: Text.AlignHCenter
                                textStyle: ZVTextStyles.body.withWeight(ZVTextStyles.Medium)
                                text: commandRow.modelData.symbol
                            }

                            ZVText {
                                anchors.verticalCenter: parent.verticalCenter
                                text: commandRow.modelData.name
                            }
                        }

                        Row {
                            spacing: 12

                            ZVText {
                                objectName: "englishPhrases"
                                visible: commandRow.modelData.english !== ""
                                anchors.verticalCenter: parent.verticalCenter
                                width: Math.min(implicitWidth, 220)
                                horizontalAlignment: Text.AlignRight
                                elide: Text.ElideRight
                                maximumLineCount: 1
                                textStyle: ZVTextStyles.note
                                text: commandRow.modelData.english
                            }

                            ZVToggle {
                                id: commandToggle

                                objectName: "toggle"
                                anchors.verticalCenter: parent.verticalCenter
                                Accessible.name: commandRow.modelData.name
                                checked: page.model.revision >= 0 && page.model.commandEnabled(commandRow.modelData.id)
                                onToggled: page.model.setCommandEnabled(commandRow.modelData.id, commandToggle.checked)
                            }
                        }
                    }
                }
            }
        }
        // qmllint enable unqualified
    }

    SettingsGroup {
        objectName: "group-fuellwoerter"
        title: qsTr("Füllwörter")
        marks: page.marks
        setting: "fillerWords"

        TesterSwitchRow {
            width: parent ? parent.width : 0
            model: page.model
            marks: page.marks
            title: qsTr("Füllwörter entfernen (deterministisch)")
            setting: "removeFillerWords"
        }

        Item {
            visible: page.model.revision >= 0 && page.model.flag("removeFillerWords")
            width: parent ? parent.width : 0
            implicitHeight: visible ? 4 + fillerEditor.implicitHeight : 0

            WordChipEditor {
                id: fillerEditor

                objectName: "fillerWords"
                x: 12
                y: 4
                width: parent.width - 24
                placeholder: qsTr("Füllwort hinzufügen")
                words: page.model.fillerWords
                onEdited: words => page.model.setFillerWords(words)
            }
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
                running: visible && page.Window.visibility !== Window.Hidden && page.Window.visibility !== Window.Minimized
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

    Column {
        objectName: "devPanelHeading"
        width: parent ? parent.width : 0
        spacing: 8

        ZVGroupTitle {
            width: parent.width
            title: qsTr("Aus dem Dev-Panel")
        }

        ZVGroupNote {
            width: parent.width
            text: qsTr("Kalibrier-Schalter aus dem internen Dev-Panel – hier auch im Release-Build erreichbar.")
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

    TextMetrics {
        id: valueWidth

        font: ZVTextStyles.body.font
        text: "8.88 s"
    }

    SettingsGroup {
        objectName: "group-recorder"
        title: qsTr("Recorder-Darstellung")

        ZVSettingsRow {
            objectName: "row-statusLabelMode"
            width: parent ? parent.width : 0
            title: qsTr("Verarbeitungs-Label")
            marks: page.marks
            setting: "statusLabelMode"

            ZVSegmentedControl {
                objectName: "statusLabelModeControl"
                options: page.model.statusLabelModeOptions
                selection: page.model.statusLabelMode
                onSelected: value => page.model.setStatusLabelMode(value)
            }
        }

        ZVSettingsRow {
            objectName: "row-statusLabelDelay"
            visible: page.model.statusLabelMode === "delayed"
            width: parent ? parent.width : 0
            title: qsTr("Schwelle")
            marks: page.marks
            setting: "statusLabelDelay"

            Row {
                spacing: 8

                Slider {
                    objectName: "statusLabelDelaySlider"
                    anchors.verticalCenter: parent.verticalCenter
                    width: 160
                    from: 0.1
                    to: 2.0
                    value: page.model.statusLabelDelay
                    onMoved: page.model.setStatusLabelDelay(value)
                }

                ZVText {
                    anchors.verticalCenter: parent.verticalCenter
                    // the widest value's width, so the row does not move while the value changes
                    width: valueWidth.advanceWidth + 2
                    horizontalAlignment: Text.AlignRight
                    text: page.model.statusLabelDelay.toFixed(2) + " s"
                }
            }
        }

        TesterSwitchRow {
            width: parent ? parent.width : 0
            model: page.model
            marks: page.marks
            title: qsTr("Schließen: zur Notch-Mitte zusammenziehen")
            setting: "horizontalCloseCollapse"
        }
    }

    SettingsGroup {
        objectName: "group-zwischenablage"
        title: qsTr("Zwischenablage")

        TesterSwitchRow {
            width: parent ? parent.width : 0
            model: page.model
            marks: page.marks
            title: qsTr("Nach dem Einfügen wiederherstellen")
            setting: "restoreClipboardAfterPaste"
        }

        ZVSettingsRow {
            objectName: "row-clipboardRestoreDelay"
            visible: page.model.revision >= 0 && page.model.flag("restoreClipboardAfterPaste")
            width: parent ? parent.width : 0
            title: qsTr("Verzögerung")
            marks: page.marks
            setting: "clipboardRestoreDelay"

            Row {
                spacing: 8

                Slider {
                    objectName: "clipboardRestoreDelaySlider"
                    anchors.verticalCenter: parent.verticalCenter
                    width: 160
                    from: 0.25
                    to: 2.0
                    stepSize: 0.05
                    snapMode: Slider.SnapAlways
                    value: page.model.clipboardRestoreDelay
                    onMoved: page.model.setClipboardRestoreDelay(value)
                }

                ZVText {
                    anchors.verticalCenter: parent.verticalCenter
                    // the widest value's width, so the row does not move while the value changes
                    width: valueWidth.advanceWidth + 2
                    horizontalAlignment: Text.AlignRight
                    text: page.model.clipboardRestoreDelay.toFixed(2) + " s"
                }
            }
        }
    }
}
