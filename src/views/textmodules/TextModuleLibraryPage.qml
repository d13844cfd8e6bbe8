import QtQuick
import ZelvanVoice.Components
import ZelvanVoice.Views

// "Textbausteine": the signed-in user's text modules in title order, searched by the names they are
// called by, with a conflict row in place of a module whose synchronisation needs the user. A
// module opened (or a new one) shows the editor in place of the list until the editor closes.
Item {
    id: page

    required property TextModuleLibraryModel model
    property real topPadding: 60
    property real leftPadding: 48
    property real rightPadding: 56
    property real bottomPadding: 32
    readonly property TextModuleLibraryPageState pageState: TextModuleLibraryPageState {
        model: page.model
    }
    // The editor, shown in place of the list while a module is open in it.
    property TextModuleEditorModel editor: null
    readonly property bool showsList: page.pageState.editing === "" && !(page.editor && page.editor.isOpen)

    Component.onCompleted: page.pageState.appeared()

    Flickable {
        id: scroll

        objectName: "textModuleScroll"
        visible: page.showsList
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
                title: qsTr("Textbausteine")

                ZVButton {
                    objectName: "newTextModule"
                    y: 4
                    variant: ZVButtonStyle.Prominent
                    size: ZVButtonStyle.Sm
                    text: qsTr("Neuer Textbaustein")
                    enabled: page.model.isLoaded
                    onClicked: page.pageState.openNew()
                }
            }

            ZVGroupNote {
                objectName: "textModuleHint"
                visible: page.model.hint !== ""
                width: column.width
                text: page.model.hint
            }

            Item {
                objectName: "textModuleSearchRow"
                visible: page.pageState.itemCount > 0
                width: column.width
                height: visible ? 24 + 36 : 0

                ZVSearchField {
                    id: search

                    objectName: "textModuleSearch"
                    y: 24
                    width: 280
                    fixedWidth: 280
                    fieldHeight: 36
                    placeholder: qsTr("Suchen")
                    text: page.pageState.query
                    onTextChanged: page.pageState.query = search.text
                }

                ZVText {
                    objectName: "textModuleCount"
                    anchors.right: parent.right
                    y: 24 + (36 - height) / 2
                    textStyle: ZVTextStyles.body.withSize(13.5)
                    color: ZVEnv.palette.zvTextSecondary
                    text: page.pageState.countLabel
                }
            }

            Column {
                objectName: "textModuleNotes"
                visible: page.pageState.notice !== "" || page.model.syncError !== ""
                topPadding: 8
                spacing: 4

                ZVFieldNote {
                    objectName: "textModuleNotice"
                    visible: page.pageState.notice !== ""
                    text: page.pageState.notice
                    tone: ZVFieldNote.Danger
                }

                ZVFieldNote {
                    objectName: "textModuleSyncError"
                    visible: page.model.syncError !== ""
                    text: page.model.syncError
                    tone: ZVFieldNote.Neutral
                }
            }

            Item {
                width: 1
                height: page.pageState.itemCount > 0 ? 14 : 24
            }

            ZVText {
                objectName: "textModuleEmpty"
                visible: page.pageState.itemCount === 0 || page.pageState.rows.length === 0
                x: 12
                width: Math.min(520, column.width - 12)
                textStyle: ZVTextStyles.body.withSize(14.5).withWeight(ZVTextStyles.Light)
                color: ZVEnv.palette.zvTextSecondary
                wrapMode: Text.Wrap
                text: page.pageState.itemCount === 0 ? qsTr("Noch keine Textbausteine. Ein Baustein ist ein Text, den du oft brauchst, etwa ein Briefschluss oder ein Befundgerüst mit Feldern zum Ausfüllen.") : qsTr("Kein Textbaustein passt zur Suche.")
            }

            Column {
                id: list

                objectName: "textModuleList"
                width: Math.min(836, column.width)
                spacing: 2

                // qmllint disable unqualified
                Repeater {
                    model: page.pageState.rows

                    Loader {
                        id: entry

                        required property var modelData

                        width: list.width
                        sourceComponent: entry.modelData.conflict ? conflictRow : moduleRow

                        Component {
                            id: moduleRow

                            TextModuleRow {
                                objectName: "module-" + entry.modelData.title
                                moduleID: entry.modelData.id
                                title: entry.modelData.title
                                aliasLine: entry.modelData.aliasLine
                                fieldCount: entry.modelData.fieldCount
                                moduleEnabled: entry.modelData.enabled
                                preview: page.pageState.styledPreview(entry.modelData.preview,
                                                                      ZVEnv.palette.zvTextPlaceholder,
                                                                      ZVEnv.palette.zvTextPrimary)
                                onOpen: page.pageState.open(entry.modelData.id)
                                onCopy: page.pageState.copy(entry.modelData.id)
                                onRemove: page.pageState.requestDelete(entry.modelData.id)
                            }
                        }

                        Component {
                            id: conflictRow

                            TextModuleConflictRow {
                                objectName: "conflict-" + entry.modelData.title
                                moduleID: entry.modelData.id
                                title: entry.modelData.title
                                aliasLine: entry.modelData.aliasLine
                                message: entry.modelData.message
                                firstLabel: entry.modelData.firstLabel
                                secondLabel: entry.modelData.secondLabel
                                onFirstChosen: {
                                    const id = entry.modelData.id;
                                    switch (entry.modelData.firstAction) {
                                    case "keepMine":
                                        page.pageState.keepMine(id);
                                        break;
                                    case "deleteAnyway":
                                        page.pageState.deleteAnyway(id);
                                        break;
                                    default:
                                        page.pageState.copy(id);
                                    }
                                }
                                onSecondChosen: page.pageState.discard(entry.modelData.id)
                            }
                        }
                    }
                }
                // qmllint enable unqualified
            }
        }
    }

    // The editor of the module being opened, made afresh for every module.
    Loader {
        id: editorSlot

        objectName: "textModuleEditorSlot"
        anchors.fill: parent
        active: !page.showsList
        sourceComponent: page.editor ? editorPage : editorPlaceholder
        onLoaded: {
            if (!page.editor || page.editor.isOpen)
                return;
            if (page.pageState.editing === "new")
                page.editor.openNew();
            else
                page.editor.openModule(page.pageState.editingID);
        }
    }

    Connections {
        function onClosed() {
            page.pageState.closeEditor();
        }

        target: page.editor
    }

    // qmllint disable unqualified
    Component {
        id: editorPage

        TextModuleEditorPage {
            objectName: "page-textbaustein-editor"
            model: page.editor
            topPadding: page.topPadding
        }
    }

    Component {
        id: editorPlaceholder

        Item {
            ZVButton {
                objectName: "editorBack"
                x: page.leftPadding
                y: page.topPadding
                variant: ZVButtonStyle.Text
                size: ZVButtonStyle.Sm
                text: qsTr("Zurück")
                onClicked: page.pageState.closeEditor()
            }
        }
    }
    // qmllint enable unqualified
}
