import QtQuick
import ZelvanVoice.Components
import ZelvanVoice.Views

// "Wörterbuch": the learning switch in the header, one field that filters the words and adds a
// term, the notes, and the words as an alphabetical grid with its letter rail.
Item {
    id: page

    required property DictionaryPageModel model
    required property SettingMarks marks
    property real topPadding: 60
    property real leftPadding: 48
    property real rightPadding: 56
    property real bottomPadding: 32
    readonly property DictionaryPageState pageState: DictionaryPageState {
        model: page.model
    }

    // A word's row removes the word it shows at the time.
    function wireRow(row: ZVWordRow) {
        row.action.connect(() => page.model.removeEntry(row.word, row.learned, row.heardAs !== ""));
    }

    Component.onCompleted: page.model.pageShown()

    Flickable {
        id: scroll

        objectName: "dictionaryScroll"
        anchors.fill: parent
        clip: true
        contentWidth: width
        contentHeight: column.height + page.topPadding + page.bottomPadding

        Column {
            id: column

            x: page.leftPadding
            y: page.topPadding
            width: Math.max(0, scroll.width - page.leftPadding - page.rightPadding)

            ZVScreenTitle {
                width: parent.width
                title: qsTr("Wörterbuch")

                Row {
                    y: 4
                    spacing: 12

                    Column {
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 2

                        Row {
                            anchors.right: parent.right
                            spacing: 8

                            ZVDefaultMarker {
                                anchors.verticalCenter: parent.verticalCenter
                                marks: page.marks
                                setting: "autoDictionaryLearning"
                            }

                            ZVText {
                                textStyle: ZVTextStyles.body.withSize(14.5).withWeight(ZVTextStyles.Semibold)
                                text: qsTr("Automatisch lernen")
                            }
                        }

                        ZVText {
                            anchors.right: parent.right
                            textStyle: ZVTextStyles.note.withSize(13)
                            color: ZVEnv.palette.zvTextSecondary
                            text: qsTr("Aus deinen Korrekturen nach dem Diktat.")
                        }
                    }

                    ZVToggle {
                        objectName: "learningToggle"
                        anchors.verticalCenter: parent.verticalCenter
                        checked: page.model.autoLearning
                        Accessible.name: qsTr("Automatisch lernen")
                        onToggled: page.model.autoLearning = checked
                    }
                }
            }

            Item {
                width: 1
                height: 36
            }

            Row {
                spacing: 12

                ZVSearchField {
                    id: field

                    objectName: "dictionaryField"
                    width: Math.min(520, column.width - (addButton.visible ? addButton.width + 12 : 0))
                    fieldHeight: 44
                    placeholder: qsTr("Wort suchen oder hinzufügen")
                    text: page.pageState.query
                    onTextChanged: page.pageState.query = field.text
                    onAccepted: page.pageState.add()
                }

                ZVButton {
                    id: addButton

                    objectName: "dictionaryAdd"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: page.pageState.addLabel !== ""
                    variant: ZVButtonStyle.Neutral
                    size: ZVButtonStyle.Sm
                    text: page.pageState.addLabel
                    onClicked: page.pageState.add()
                }
            }

            Column {
                id: notes

                readonly property bool shown: page.pageState.rejectionText !== "" || page.model.syncError !== ""
                                              || page.model.learningError !== ""

                visible: notes.shown
                topPadding: 8
                spacing: 4

                ZVFieldNote {
                    objectName: "dictionaryRejection"
                    visible: page.pageState.rejectionText !== ""
                    text: page.pageState.rejectionText
                    tone: page.pageState.rejectionDanger ? ZVFieldNote.Danger : ZVFieldNote.Neutral
                }

                ZVFieldNote {
                    visible: page.model.syncError !== ""
                    text: page.model.syncError
                    tone: ZVFieldNote.Neutral
                }

                ZVFieldNote {
                    visible: page.model.learningError !== ""
                    text: page.model.learningError
                    tone: ZVFieldNote.Danger
                }
            }

            Item {
                width: 1
                height: 40
            }

            ZVText {
                objectName: "dictionaryEmpty"
                visible: page.pageState.showsEmptyState
                x: 12
                width: Math.min(520, column.width - 12)
                textStyle: ZVTextStyles.body.withSize(14.5).withWeight(ZVTextStyles.Light)
                color: ZVEnv.palette.zvTextSecondary
                wrapMode: Text.Wrap
                text: qsTr("Dein Wörterbuch ist leer. Tippe ein Wort und füge es hinzu, oder lass die App aus deinen Korrekturen lernen.")
            }

            ZVGlossary {
                id: glossary

                objectName: "dictionaryGlossary"
                visible: page.pageState.showsGlossary
                width: column.width
                height: visible ? implicitHeight : 0
                columns: 2
                rowHeight: 36
                entries: page.pageState.entries
                // The row takes its entry's word, mark and heard form from `modelData` itself.
                row: ZVWordRow {
                    width: parent ? parent.width : 0
                }
                onRowMade: row => page.wireRow(row as ZVWordRow)
            }
        }
    }

    ZVGlossaryIndexRail {
        anchors.fill: scroll
        anchors.rightMargin: page.rightPadding
        flickable: scroll
        glossary: glossary
    }
}
