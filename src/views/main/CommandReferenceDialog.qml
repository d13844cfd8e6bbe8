import QtQuick
import QtQuick.Controls
import ZelvanVoice.Components
import ZelvanVoice.Views

// The list of every voice command, in the user's command language or (after the link) the other
// one, with a "Fertig" button below. As tall as its content while that fits; the list scrolls
// otherwise.
Column {
    id: dialog

    required property CommandReferenceModel model
    property bool showsOtherLanguage: false
    property real maximumHeight: 600
    readonly property var content: dialog.model.content(dialog.showsOtherLanguage, ZVEnv.palette.zvTextSecondary,
                                                        dialog.model.revision)

    signal close

    spacing: 16

    component SectionHeading: ZVText {
        property string heading

        text: heading.toLocaleUpperCase()
        leftPadding: 12
        rightPadding: 12
        bottomPadding: 6
        textStyle: ZVTextStyles.overline.withSize(12.5)
        color: ZVEnv.palette.zvTextSecondary
    }

    // A spoken phrase, a symbol, and what a command does: the list's three kinds of text.
    component PhraseText: CommandPhraseText {
        font: ZVTextStyles.body.withSize(14.5).withWeight(ZVTextStyles.Medium).font
        color: ZVEnv.palette.zvTextPrimary
    }

    component SymbolText: ZVText {
        textStyle: ZVTextStyles.body.withSize(14.5).withWeight(ZVTextStyles.Medium)
    }

    component EffectText: ZVText {
        textStyle: ZVTextStyles.note.withSize(14).withWeight(ZVTextStyles.Light)
        color: ZVEnv.palette.zvTextSecondary
    }

    component EditRow: Column {
        id: editRow

        required property var modelData

        width: parent ? parent.width : 0
        topPadding: 6
        bottomPadding: 6
        spacing: 1
        opacity: editRow.modelData.dimmed ? 0.55 : 1

        PhraseText {
            x: 12
            width: editRow.width - 24
            wrapMode: Text.Wrap
            text: editRow.modelData.phrase
        }

        EffectText {
            x: 12
            width: editRow.width - 24
            wrapMode: Text.Wrap
            text: editRow.modelData.effect
        }
    }

    ScrollView {
        id: scroll

        width: dialog.width
        height: Math.min(list.implicitHeight, dialog.maximumHeight - 16 - buttonRow.height)
        contentWidth: availableWidth
        contentHeight: list.implicitHeight
        ScrollBar.horizontal.policy: ScrollBar.AlwaysOff

        Column {
            id: list

            objectName: "commandList"
            width: scroll.availableWidth

            Item {
                width: list.width
                height: Math.max(heading.implicitHeight, link.implicitHeight)

                ZVText {
                    id: heading

                    x: 12
                    anchors.verticalCenter: parent.verticalCenter
                    textStyle: ZVTextStyles.title.withSize(18).withWeight(ZVTextStyles.Semibold)
                    color: ZVEnv.palette.zvTextPrimary
                    text: qsTr("Was du sagen kannst")
                }

                ZVLinkText {
                    id: link

                    objectName: "languageLink"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.ceil(linkMetrics.advanceWidth) + 2
                    markdown: dialog.content.linkMarkdown
                    textStyle: ZVTextStyles.body.withSize(14).withWeight(ZVTextStyles.Medium)
                    linkWeight: ZVTextStyles.Medium
                    onAction: dialog.showsOtherLanguage = !dialog.showsOtherLanguage

                    TextMetrics {
                        id: linkMetrics

                        font: ZVTextStyles.body.withSize(14).withWeight(ZVTextStyles.Medium).font
                        text: dialog.content.linkText
                    }
                }
            }

            Item {
                width: 1
                height: 16
            }

            Column {
                width: list.width
                spacing: 26

                Repeater {
                    model: dialog.content.symbolPairs

                    Row {
                        id: pairRow

                        required property var modelData

                        width: parent ? parent.width : 0
                        spacing: 32

                        Repeater {
                            model: pairRow.modelData

                            Column {
                                id: group

                                required property var modelData

                                width: parent ? (parent.width - 32) / 2 : 0

                                SectionHeading {
                                    heading: group.modelData.heading
                                }

                                Repeater {
                                    model: group.modelData.rows

                                    Row {
                                        id: symbolRow

                                        required property var modelData

                                        x: 12
                                        topPadding: 6
                                        bottomPadding: 6
                                        spacing: 12

                                        SymbolText {
                                            width: 30
                                            horizontalAlignment: Text.AlignHCenter
                                            text: symbolRow.modelData.symbol
                                        }

                                        PhraseText {
                                            width: symbolRow.parent ? symbolRow.parent.width - 24 - 30 - 12 : 0
                                            wrapMode: Text.Wrap
                                            text: symbolRow.modelData.phrase
                                        }
                                    }
                                }
                            }
                        }
                    }
                }
            }

            Row {
                x: 12
                topPadding: 14
                spacing: 14

                PhraseText {
                    objectName: "literalPhrase"
                    text: dialog.content.literalPhrase
                }

                EffectText {
                    text: qsTr("schreibt das Befehlswort davor als Text")
                }
            }

            Row {
                visible: dialog.content.showsEdit
                width: list.width
                topPadding: 28
                spacing: 32

                Column {
                    width: (list.width - 32) / 2

                    SectionHeading {
                        heading: qsTr("Text")
                    }

                    Repeater {
                        model: dialog.content.textEntries

                        EditRow {
                        }
                    }
                }

                Column {
                    width: (list.width - 32) / 2

                    SectionHeading {
                        heading: qsTr("Cursor und Auswahl")
                    }

                    Repeater {
                        model: dialog.content.cursorEntries

                        EditRow {
                        }
                    }
                }
            }

            Column {
                width: list.width
                topPadding: 28

                SectionHeading {
                    heading: qsTr("Textbausteine")
                }

                Repeater {
                    model: dialog.content.textModuleRows

                    EditRow {
                    }
                }
            }

            Item {
                visible: dialog.content.showsNote
                width: 1
                height: 18
            }

            ZVNotice {
                visible: dialog.content.showsNote
                width: list.width
                tone: ZVNotice.Info
                text: qsTr("Befehle gelten in deiner Hauptsprache und nur in unterstützten Programmen; sonst wird der Wortlaut als Text eingefügt.")
            }
        }
    }

    Item {
        id: buttonRow

        width: dialog.width
        height: doneButton.height

        ZVButton {
            id: doneButton

            objectName: "commandReferenceDone"
            anchors.right: parent.right
            variant: ZVButtonStyle.Prominent
            size: ZVButtonStyle.Md
            text: qsTr("Fertig")
            onClicked: dialog.close()
        }
    }
}
