import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import ZelvanVoice.Components
import ZelvanVoice.Views

// The editor of one text module, shown over the library: the name with its call phrase, the
// further call names as chips, the body in the source editor with its example and message, the
// fields the body defines with the buttons that insert them, and the footer that saves, copies,
// deletes or leaves. Everything it decides lives in the model.
Item {
    id: page

    required property TextModuleEditorModel model
    property real topPadding: 60
    property real leftPadding: 48
    property real rightPadding: 56
    property real bottomPadding: 40

    objectName: "textModuleEditorPage"

    Shortcut {
        sequence: "Escape"
        enabled: page.visible && !page.model.choiceOpen && !page.model.confirmPending
        onActivated: page.model.leaveEditor()
    }

    Shortcut {
        sequence: "Ctrl+S"
        enabled: page.model.canSave && !page.model.confirmPending
        onActivated: page.model.save()
    }

    Shortcut {
        sequence: "Ctrl+1"
        onActivated: page.model.insertJumpField()
    }

    Shortcut {
        sequence: "Ctrl+2"
        onActivated: page.model.openNewChoice()
    }

    Flickable {
        id: scroll

        objectName: "textModuleEditorScroll"
        anchors.fill: parent
        clip: true
        contentWidth: width
        contentHeight: column.height + page.topPadding + page.bottomPadding
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {
            policy: ScrollBar.AsNeeded
        }

        Column {
            id: column

            x: page.leftPadding
            y: page.topPadding - 26
            width: Math.min(836, Math.max(0, scroll.width - page.leftPadding - page.rightPadding))

            ZVButton {
                objectName: "editorBack"
                variant: ZVButtonStyle.Text
                size: ZVButtonStyle.Sm
                flushLeading: true
                leadingIcon: "zv-chevron-left"
                text: qsTr("Textbausteine")
                onClicked: page.model.leaveEditor()
            }

            Item {
                width: 1
                height: 8
            }

            ZVScreenTitle {
                objectName: "editorTitle"
                width: parent.width
                title: page.model.screenTitle
            }

            Item {
                width: 1
                height: 26
            }

            Row {
                id: columns

                width: parent.width
                spacing: 44

                Column {
                    id: leftColumn

                    width: 520
                    spacing: 24

                    // "Name"
                    Column {
                        width: parent.width

                        ZVText {
                            textStyle: ZVTextStyles.bodyRegular
                            text: qsTr("Name")
                            bottomPadding: 8
                        }

                        ZVTermField {
                            id: nameField

                            objectName: "nameField"
                            width: parent.width
                            placeholderText: qsTr("Name")
                            text: page.model.title
                            onTextEdited: page.model.title = nameField.text
                        }

                        Item {
                            width: 1
                            height: 8
                            visible: nameIssue.visible
                        }

                        ZVFieldNote {
                            id: nameIssue

                            objectName: "nameIssue"
                            visible: page.model.nameIssue !== ""
                            width: parent.width
                            tone: ZVFieldNote.Danger
                            text: page.model.nameIssue
                        }

                        Row {
                            objectName: "callLine"
                            visible: page.model.nameIssue === "" && page.model.callPhrase !== ""
                            topPadding: 6
                            spacing: 8

                            ZVText {
                                anchors.verticalCenter: parent.verticalCenter
                                textStyle: ZVTextStyles.note
                                text: qsTr("Aufruf")
                            }

                            ZVText {
                                objectName: "callPhrase"
                                anchors.verticalCenter: parent.verticalCenter
                                width: Math.min(implicitWidth, leftColumn.width - 120)
                                textStyle: ZVTextStyles.note
                                color: ZVEnv.palette.zvTextPrimary
                                text: page.model.callPhrase
                                maximumLineCount: 1
                                elide: Text.ElideRight
                            }

                            ZVIconButton {
                                objectName: "copyCallPhrase"
                                anchors.verticalCenter: parent.verticalCenter
                                iconName: "zv-copy"
                                tooltip: qsTr("Aufruf kopieren")
                                size: 26
                                tint: ZVEnv.palette.zvTextSecondary
                                confirmIcon: "zv-check"
                                onActivated: page.model.copyCallPhrase()
                            }
                        }
                    }

                    // "Auch aufrufbar als"
                    Column {
                        width: parent.width

                        ZVText {
                            textStyle: ZVTextStyles.bodyRegular
                            text: qsTr("Auch aufrufbar als")
                            bottomPadding: 8
                        }

                        ZVFlowLayout {
                            objectName: "aliasChips"
                            width: parent.width
                            spacing: 6
                            lineSpacing: 6

                            // qmllint disable unqualified
                            Repeater {
                                model: page.model.aliases

                                delegate: ZVToken {
                                    required property string modelData

                                    objectName: "alias-" + modelData
                                    label: modelData
                                    canRemove: true
                                    onRemoveClicked: page.model.removeAlias(modelData)
                                }
                            }
                            // qmllint enable unqualified

                            T.TextField {
                                id: aliasField

                                objectName: "aliasField"
                                visible: page.model.addingAlias
                                width: 180
                                height: 30
                                leftPadding: 10
                                rightPadding: 10
                                topPadding: 0
                                bottomPadding: 0
                                verticalAlignment: TextInput.AlignVCenter
                                font: ZVTextStyles.label.font
                                color: ZVEnv.palette.zvTextPrimary
                                placeholderText: qsTr("Name")
                                placeholderTextColor: ZVEnv.palette.zvTextPlaceholder
                                text: page.model.aliasDraft
                                onTextEdited: page.model.aliasDraft = aliasField.text
                                onVisibleChanged: if (aliasField.visible)
                                                      aliasField.forceActiveFocus()
                                onAccepted: page.model.commitAlias()
                                onActiveFocusChanged: if (!aliasField.activeFocus && page.model.addingAlias)
                                                          page.model.commitAlias()
                                // Escape here cancels the name, not the page.
                                Keys.onShortcutOverride: event => event.accepted = event.key === Qt.Key_Escape
                                Keys.onEscapePressed: page.model.cancelAlias()

                                ZVText {
                                    x: aliasField.leftPadding
                                    height: aliasField.height
                                    verticalAlignment: Text.AlignVCenter
                                    textStyle: ZVTextStyles.label
                                    color: aliasField.placeholderTextColor
                                    text: aliasField.placeholderText
                                    visible: aliasField.length === 0 && !aliasField.preeditText
                                }

                                background: ZVMaterial {
                                    style: ZVMaterial.Control
                                    radius: 8
                                }
                            }

                            ZVToken {
                                objectName: "addAlias"
                                visible: !page.model.addingAlias && page.model.canAddAlias
                                isAddChip: true
                                label: qsTr("Name")
                                onAddClicked: page.model.addingAlias = true
                            }
                        }

                        ZVText {
                            width: parent.width
                            topPadding: 8
                            textStyle: ZVTextStyles.note
                            wrapMode: Text.Wrap
                            text: qsTr("Für Schreibweisen, die die Erkennung anders hört. Keine Patienten- oder Mandantennamen.")
                        }
                    }

                    // "Text"
                    Column {
                        id: textSection

                        width: parent.width

                        ZVText {
                            textStyle: ZVTextStyles.bodyRegular
                            text: qsTr("Text")
                            bottomPadding: 8
                        }

                        Item {
                            id: bodyBox

                            // Where the window is short, less high, so the page fits it down to
                            // its footer (the content ends 26 lower than its padding says: the
                            // back button is drawn 26 above its place).
                            readonly property real room: scroll.height - column.y - columns.y - textSection.y
                                - bodyBox.y - (bodyIssue.visible ? 8 + bodyIssue.height : 0)
                                - (saveError.visible ? 22 + saveError.height + 12 : 30) - footer.height
                                - page.bottomPadding - 26

                            width: parent.width
                            height: page.model.bodyHeight(bodyBox.room)

                            ZVMaterial {
                                id: bodySurface

                                anchors.fill: parent
                                anchors.margins: -bodySurface.margin
                                style: ZVMaterial.Control
                                radius: 12
                            }

                            Flickable {
                                id: bodyFlick

                                anchors.fill: parent
                                clip: true
                                contentWidth: width
                                contentHeight: bodyArea.implicitHeight
                                boundsBehavior: Flickable.StopAtBounds
                                ScrollBar.vertical: ScrollBar {
                                    policy: ScrollBar.AsNeeded
                                }

                                T.TextArea.flickable: T.TextArea {
                                    id: bodyArea

                                    objectName: "bodyArea"
                                    textFormat: TextEdit.PlainText
                                    wrapMode: TextEdit.Wrap
                                    selectByMouse: true
                                    persistentSelection: true
                                    topPadding: 12
                                    bottomPadding: 12
                                    leftPadding: 15
                                    rightPadding: 15
                                    font: ZVTextStyles.body.font
                                    color: ZVEnv.palette.zvTextPrimary
                                    selectionColor: Qt.rgba(ZVEnv.palette.zvAccent.r, ZVEnv.palette.zvAccent.g,
                                                            ZVEnv.palette.zvAccent.b, 0.3)
                                    selectedTextColor: ZVEnv.palette.zvTextPrimary
                                    Component.onCompleted: page.model.source.attach(bodyArea, bodyArea.textDocument)
                                }
                            }

                            ZVText {
                                objectName: "bodyPlaceholder"
                                x: 15
                                y: 12
                                width: bodyBox.width - 30
                                textStyle: ZVTextStyles.body
                                color: ZVEnv.palette.zvTextPlaceholder
                                visible: page.model.bodyEmpty
                                text: qsTr("Befund:\n[[Befund]]\n\nUntersuchung mit [[*cCT|MRT]], Kontrastmittel [[ja|nein]].")
                                wrapMode: Text.Wrap
                                Accessible.ignored: true
                            }

                            Rectangle {
                                anchors.fill: parent
                                visible: page.model.shownSourceIssue !== ""
                                radius: 12
                                color: "transparent"
                                border.width: 1.5
                                border.color: Qt.rgba(ZVEnv.palette.zvDanger.r, ZVEnv.palette.zvDanger.g,
                                                      ZVEnv.palette.zvDanger.b, 0.55)
                            }
                        }

                        Item {
                            width: 1
                            height: 8
                            visible: bodyIssue.visible
                        }

                        ZVFieldNote {
                            id: bodyIssue

                            objectName: "bodyIssue"
                            visible: page.model.shownSourceIssue !== ""
                            width: parent.width
                            tone: ZVFieldNote.Danger
                            text: page.model.shownSourceIssue
                        }
                    }
                }

                // "Felder"
                Column {
                    width: Math.max(0, columns.width - leftColumn.width - columns.spacing)

                    ZVText {
                        textStyle: ZVTextStyles.bodyRegular
                        text: qsTr("Felder")
                        bottomPadding: 8
                    }

                    Column {
                        spacing: 8

                        ZVButton {
                            objectName: "insertJumpField"
                            variant: ZVButtonStyle.Neutral
                            size: ZVButtonStyle.Sm
                            text: qsTr("Sprungfeld einfügen")
                            onClicked: page.model.insertJumpField()

                            // Its key, while the pointer rests on it; a click puts it away.
                            ZVFloatingTooltip {
                                objectName: "insertJumpFieldTip"
                                text: qsTr("Strg+1")
                            }
                        }

                        ZVButton {
                            id: choiceButton

                            objectName: "insertChoice"
                            variant: ZVButtonStyle.Neutral
                            size: ZVButtonStyle.Sm
                            text: qsTr("Auswahl einfügen")
                            onClicked: page.model.openNewChoice()

                            ZVFloatingTooltip {
                                text: qsTr("Strg+2")
                            }

                            AdaptivePopover {
                                objectName: "choicePopover"
                                padding: 0
                                anchorItem: choiceButton
                                presented: page.model.choiceOpen
                                onDismissed: page.model.choiceDismissed()

                                ChoiceFieldForm {
                                    form: page.model.choiceForm
                                }
                            }
                        }
                    }

                    Item {
                        width: 1
                        height: 20
                    }

                    Column {
                        objectName: "fieldRows"
                        width: parent.width
                        spacing: 10

                        // qmllint disable unqualified
                        Repeater {
                            model: page.model.fieldRows

                            delegate: Row {
                                required property var modelData

                                spacing: 8

                                ZVText {
                                    width: 20
                                    horizontalAlignment: Text.AlignRight
                                    textStyle: ZVTextStyles.caption
                                    text: modelData.number
                                }

                                Column {
                                    spacing: 1

                                    ZVText {
                                        textStyle: ZVTextStyles.bodyMedium
                                        text: modelData.name
                                    }

                                    ZVText {
                                        textStyle: ZVTextStyles.note
                                        text: modelData.kind
                                    }
                                }
                            }
                        }
                        // qmllint enable unqualified

                        ZVText {
                            objectName: "fieldsMessage"
                            visible: page.model.fieldsMessage !== ""
                            width: parent.width
                            textStyle: ZVTextStyles.note
                            wrapMode: Text.Wrap
                            text: page.model.fieldsMessage
                        }
                    }
                }
            }

            Item {
                width: 1
                height: page.model.saveError !== "" ? 22 : 30
            }

            ZVFieldNote {
                id: saveError

                objectName: "saveError"
                visible: page.model.saveError !== ""
                width: parent.width
                tone: ZVFieldNote.Danger
                text: page.model.saveError
            }

            Item {
                width: 1
                height: 12
                visible: saveError.visible
            }

            Item {
                id: footer

                width: parent.width
                height: 40

                Row {
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 12

                    ZVToggle {
                        objectName: "enabledToggle"
                        anchors.verticalCenter: parent.verticalCenter
                        checked: page.model.enabled
                        Accessible.name: qsTr("Eingeschaltet")
                        onToggled: page.model.enabled = checked
                    }

                    ZVText {
                        anchors.verticalCenter: parent.verticalCenter
                        textStyle: ZVTextStyles.bodyRegular
                        text: qsTr("Eingeschaltet")
                    }
                }

                Row {
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 12

                    ZVButton {
                        objectName: "duplicateButton"
                        visible: !page.model.isNew
                        enabled: !page.model.hasChanges
                        variant: ZVButtonStyle.Text
                        size: ZVButtonStyle.Sm
                        text: qsTr("Duplizieren")
                        onClicked: page.model.duplicate()
                    }

                    ZVButton {
                        objectName: "deleteButton"
                        visible: !page.model.isNew
                        variant: ZVButtonStyle.DangerText
                        size: ZVButtonStyle.Sm
                        text: qsTr("Löschen")
                        onClicked: page.model.requestDelete()
                    }

                    ZVButton {
                        objectName: "cancelButton"
                        variant: ZVButtonStyle.Neutral
                        size: ZVButtonStyle.Sm
                        text: qsTr("Abbrechen")
                        onClicked: page.model.leaveEditor()
                    }

                    ZVButton {
                        objectName: "saveButton"
                        enabled: page.model.canSave
                        variant: ZVButtonStyle.Prominent
                        size: ZVButtonStyle.Sm
                        text: page.model.saveLabel
                        onClicked: page.model.save()
                    }
                }
            }
        }
    }
}
