import QtQuick
import ZelvanVoice.Components
import ZelvanVoice.Views

// "Ersetzungen": a spoken side and a written side to add a rule, the notes, the suggestions of
// the tester interface, and the rules as an alphabetical list, each editable in place.
Item {
    id: page

    required property ReplacementsPageModel model
    property real topPadding: 60
    property real leftPadding: 48
    property real rightPadding: 56
    property real bottomPadding: 32
    readonly property ReplacementsPageState pageState: ReplacementsPageState {
        model: page.model
    }

    // A suggestion's notice takes or dismisses its pair.
    function wireSuggestion(notice: ZVNotice, suggestion: var) {
        notice.actionClicked.connect(() => page.pageState.acceptSuggestion(suggestion.from, suggestion.to));
        notice.dismissClicked.connect(() => page.pageState.dismissSuggestion(suggestion.from, suggestion.to));
    }

    Component.onCompleted: page.pageState.appeared()

    Flickable {
        id: scroll

        objectName: "replacementsScroll"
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
                title: qsTr("Ersetzungen")
            }

            Item {
                width: 1
                height: 36
            }

            Row {
                spacing: 12

                ZVAddField {
                    id: fromField

                    objectName: "draftFrom"
                    width: Math.min(242, (column.width - 12 * 3 - 12 - addButton.width) / 2)
                    placeholderText: qsTr("Gesprochen")
                    text: page.pageState.draftFrom
                    onTextChanged: page.pageState.draftFrom = fromField.text
                    onSubmitted: page.pageState.submit()
                }

                ZVIconView {
                    anchors.verticalCenter: parent.verticalCenter
                    icon: "zv-arrow-right"
                    size: 12
                    color: ZVEnv.palette.zvTextSecondary
                }

                ZVAddField {
                    id: toField

                    objectName: "draftTo"
                    width: fromField.width
                    placeholderText: qsTr("Geschrieben")
                    text: page.pageState.draftTo
                    onTextChanged: page.pageState.draftTo = toField.text
                    onSubmitted: page.pageState.submit()
                }

                ZVButton {
                    id: addButton

                    objectName: "addReplacement"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: page.pageState.canAdd
                    variant: ZVButtonStyle.Neutral
                    size: ZVButtonStyle.Sm
                    text: qsTr("Hinzufügen")
                    onClicked: page.pageState.submit()
                }
            }

            Column {
                objectName: "replacementNotes"
                visible: page.pageState.noticeText !== "" || page.model.syncError !== ""
                topPadding: 8
                spacing: 4

                ZVFieldNote {
                    objectName: "replacementNotice"
                    visible: page.pageState.noticeText !== ""
                    text: page.pageState.noticeText
                    tone: page.pageState.noticeDanger ? ZVFieldNote.Danger : ZVFieldNote.Neutral
                }

                ZVFieldNote {
                    visible: page.model.syncError !== ""
                    text: page.model.syncError
                    tone: ZVFieldNote.Neutral
                }
            }

            Column {
                id: suggestionList

                objectName: "replacementSuggestions"
                visible: page.model.testerUIActive && page.pageState.suggestions.length > 0
                width: column.width
                topPadding: 24
                spacing: 8

                Repeater {
                    id: suggestions

                    model: suggestionList.visible ? page.pageState.suggestions : []
                    onItemAdded: (index, item) => page.wireSuggestion(item as ZVNotice, suggestions.model[index])

                    ZVNotice {
                        required property var modelData

                        width: parent ? parent.width : 0
                        tone: ZVNotice.Info
                        text: modelData.message
                        actionLabel: qsTr("Übernehmen")
                        hasAction: true
                        dismissible: true
                    }
                }
            }

            Item {
                width: 1
                height: 40
            }

            ZVText {
                objectName: "replacementsEmpty"
                visible: page.model.rules.length === 0
                x: 12
                width: Math.min(520, column.width - 12)
                textStyle: ZVTextStyles.body.withSize(14.5).withWeight(ZVTextStyles.Light)
                color: ZVEnv.palette.zvTextSecondary
                wrapMode: Text.Wrap
                text: qsTr("Noch keine Ersetzungen festgelegt.")
            }

            ZVGlossary {
                id: glossary

                objectName: "replacementGlossary"
                visible: page.model.rules.length > 0
                width: column.width
                height: visible ? implicitHeight : 0
                columns: 1
                rowHeight: 36
                variableRows: true
                keyRole: "original"
                entries: page.model.rules
                // The row of the rule being edited is its editor, made afresh each time.
                // qmllint disable unqualified
                row: Loader {
                    id: cell

                    required property var modelData

                    width: parent ? parent.width : 0
                    sourceComponent: cell.modelData.id === page.pageState.editingID ? editRow : plainRow

                    Component {
                        id: plainRow

                        ReplacementRow {
                            objectName: "rule-" + cell.modelData.original
                            original: cell.modelData.original
                            replacement: cell.modelData.replacement
                            onEdit: page.pageState.startEditing(cell.modelData.id)
                            onRemove: page.pageState.confirmDelete(cell.modelData.id)
                        }
                    }

                    Component {
                        id: editRow

                        ReplacementEditRow {
                            objectName: "ruleEditor"
                            original: cell.modelData.original
                            replacement: cell.modelData.replacement
                            onCommit: (original, replacement) => page.pageState.commitEdit(cell.modelData.id,
                                                                                           original, replacement)
                            onCancel: page.pageState.cancelEditing()
                        }
                    }
                }
                // qmllint enable unqualified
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
