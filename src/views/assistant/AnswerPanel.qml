import QtQuick
import ZelvanVoice.Components
import ZelvanVoice.Views

// The linter of this Qt version does not resolve the assistant's types that the views module
// registers from below it (QML_FOREIGN), nor ids used inside the delegates; they resolve at run
// time, and the QML smoke test loads this file without a warning.
// qmllint disable

// The assistant's floating answer panel: the header with close and reset, the conversation with
// the pending question, and the input bar. Its logic is in the view model.
SchwebePanel {
    id: panel

    required property AnswerViewModel view
    readonly property AnswerModel answers: panel.view.model
    // The stored appearance ("appearanceMode"): light and dark force the scheme, any other value
    // follows the desktop.
    property Appearance appearance: null

    objectName: "AnswerPanel"
    allDesktops: true
    width: 420
    height: 200
    color: "transparent"
    ZVEnv.glassLayer: ZVEnv.Floating
    ZVEnv.requestedScheme: panel.appearance ? panel.appearance.requestedScheme : ZVEnv.System

    ZVFensterZiehFlaeche {
        anchors.fill: parent
    }

    ZVMaterial {
        formsWindow: true
        anchors.fill: parent
        style: ZVMaterial.Pane
        radius: 26
        shadow: ZVMaterial.NoShadow
    }

    Column {
        id: body

        anchors.fill: parent
        spacing: 0
        // Esc that no field took closes the panel.
        Keys.onEscapePressed: panel.view.close()

        // Header.
        Item {
            width: body.width
            height: 60

            ZVIconButton {
                objectName: "AnswerClose"
                x: 16
                anchors.verticalCenter: parent.verticalCenter
                size: 28
                iconName: "zv-x"
                tint: ZVEnv.palette.zvTextPrimary
                tooltip: qsTr("Schließen")
                onActivated: panel.view.close()
            }

            ZVIconButton {
                objectName: "AnswerReset"
                anchors.right: parent.right
                anchors.rightMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                visible: panel.answers.isDialog
                size: 28
                iconName: "zv-refresh"
                tint: ZVEnv.palette.zvTextPrimary
                tooltip: qsTr("Gespräch zurücksetzen")
                onActivated: panel.view.reset()
            }
        }

        // Conversation.
        Flickable {
            id: list

            width: body.width
            height: body.height - 60 - inputBar.height - 28
            contentWidth: width
            contentHeight: stack.implicitHeight + 16
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            onContentHeightChanged: {
                panel.view.measuredListHeight = list.contentHeight;
                list.contentY = Math.max(0, list.contentHeight - list.height);
            }

            Column {
                id: stack

                x: 24
                width: list.width - 48
                spacing: 16

                Repeater {
                    model: panel.answers.pairs

                    delegate: Column {
                        id: pairBlock

                        required property var modelData
                        required property int index
                        readonly property bool last: pairBlock.index === panel.answers.pairs.length - 1

                        width: stack.width
                        spacing: 16

                        AnswerHoverReveal {
                            id: blockReveal

                            hovered: blockHover.hovered
                            onRevealedChanged: panel.view.setBlockRevealed(pairBlock.modelData.id, blockReveal.revealed)
                        }

                        HoverHandler {
                            id: blockHover
                        }

                        ZVText {
                            visible: pairBlock.modelData.startsSegment
                            width: stack.width
                            horizontalAlignment: Text.AlignHCenter
                            topPadding: 8
                            bottomPadding: 8
                            textStyle: ZVTextStyles.caption
                            text: qsTr("Neues Gespräch")
                        }

                        Column {
                            width: stack.width
                            spacing: 33

                            // Question row, or the editor of the first question.
                            Item {
                                visible: pairBlock.modelData.question !== ""
                                width: stack.width
                                height: pairBlock.index === 0 && panel.view.editingFirst ? editor.height : bubble.height

                                AnswerHoverReveal {
                                    id: questionReveal

                                    hovered: questionHover.hovered && pairBlock.index === 0
                                    onRevealedChanged: panel.view.questionHovered = questionReveal.revealed
                                }

                                HoverHandler {
                                    id: questionHover
                                }

                                // The question's width on one line: the bubble is never wider
                                // than its text, and the text wraps inside it.
                                Text {
                                    id: questionMeasure

                                    visible: false
                                    textFormat: Text.PlainText
                                    font: ZVTextStyles.body.font
                                    text: pairBlock.modelData.question
                                }

                                Rectangle {
                                    id: bubble

                                    objectName: "AnswerQuestionBubble"
                                    visible: !(pairBlock.index === 0 && panel.view.editingFirst)
                                    anchors.right: parent.right
                                    width: Math.max(24, Math.min(questionMeasure.implicitWidth + 24, stack.width - 48))
                                    height: questionText.implicitHeight + 16
                                    radius: 16
                                    color: ZVEnv.palette.zvGlassFillStrong

                                    TextEdit {
                                        id: questionText

                                        x: 12
                                        y: 8
                                        width: bubble.width - 24
                                        readOnly: true
                                        selectByMouse: true
                                        wrapMode: TextEdit.Wrap
                                        textFormat: TextEdit.PlainText
                                        font: ZVTextStyles.body.font
                                        color: ZVEnv.palette.zvTextPrimary
                                        text: pairBlock.modelData.question
                                    }
                                }

                                ZVIconButton {
                                    objectName: "AnswerEditFirst"
                                    visible: pairBlock.index === 0 && !panel.view.editingFirst
                                    opacity: panel.view.questionHovered ? 1 : 0
                                    enabled: panel.view.questionHovered
                                    anchors.right: bubble.left
                                    anchors.rightMargin: 4
                                    anchors.verticalCenter: bubble.verticalCenter
                                    size: 28
                                    iconName: "zv-pencil"
                                    tooltip: qsTr("Frage bearbeiten")
                                    onActivated: panel.view.beginEditingFirst(pairBlock.modelData.question)
                                }

                                Column {
                                    id: editor

                                    visible: pairBlock.index === 0 && panel.view.editingFirst
                                    x: 48
                                    width: stack.width - 48
                                    spacing: 8

                                    Rectangle {
                                        width: editor.width
                                        height: editField.height + 16
                                        radius: 16
                                        color: ZVEnv.palette.zvGlassFillStrong
                                        border.color: ZVEnv.palette.zvAccent
                                        border.width: 1

                                        AnswerQuestionField {
                                            id: editField

                                            x: 12
                                            y: 8
                                            width: parent.width - 24
                                            view: panel.view
                                            editor: true
                                            active: editor.visible
                                        }
                                    }

                                    Row {
                                        anchors.right: parent.right
                                        spacing: 8

                                        ZVButton {
                                            variant: ZVButtonStyle.Neutral
                                            size: ZVButtonStyle.Sm
                                            text: qsTr("Abbrechen")
                                            onClicked: panel.view.cancelEditingFirst()
                                        }

                                        ZVButton {
                                            variant: ZVButtonStyle.Prominent
                                            size: ZVButtonStyle.Sm
                                            text: qsTr("Senden")
                                            enabled: panel.view.editingFirst && panel.view.canSend
                                            onClicked: panel.view.submitEditedFirst()
                                        }
                                    }
                                }
                            }

                            // Answer block.
                            Column {
                                width: stack.width
                                spacing: 5

                                // Our own builder: every run escaped, no images, links only to
                                // https and mailto.
                                ZVSelectableMarkdownText {
                                    objectName: "AnswerText"
                                    width: stack.width
                                    markdown: pairBlock.modelData.answer
                                }

                                AnswerActionRow {
                                    view: panel.view
                                    plainText: panel.view.answerPlainText(pairBlock.modelData.answer)
                                    alwaysVisible: pairBlock.last
                                    blockHovered: panel.view.hoveredQA === pairBlock.modelData.id
                                    checkHint: panel.answers.checkHintId === pairBlock.modelData.id
                                    availableWidth: stack.width
                                }
                            }
                        }
                    }
                }

                // Pending question with the thinking row or the error.
                Column {
                    visible: panel.answers.hasThinking
                    width: stack.width
                    spacing: 33

                    Item {
                        width: stack.width
                        height: pendingBubble.height

                        Text {
                            id: pendingMeasure

                            visible: false
                            textFormat: Text.PlainText
                            font: pendingText.font
                            text: panel.answers.thinkingText
                        }

                        Rectangle {
                            id: pendingBubble

                            objectName: "AnswerPendingBubble"
                            anchors.right: parent.right
                            width: Math.max(24, Math.min(pendingMeasure.implicitWidth + 24, stack.width - 48))
                            height: pendingText.implicitHeight + 16
                            radius: 16
                            color: ZVEnv.palette.zvGlassFillStrong

                            ZVText {
                                id: pendingText

                                x: 12
                                y: 8
                                width: pendingBubble.width - 24
                                wrapMode: Text.Wrap
                                text: panel.answers.thinkingText
                            }
                        }
                    }

                    Row {
                        visible: !panel.answers.hasError
                        spacing: 8

                        ZVThinkingDot {
                            anchors.verticalCenter: parent.verticalCenter
                        }

                        ZVText {
                            textStyle: ZVTextStyles.note
                            text: qsTr("Denkt nach …")
                        }
                    }

                    Column {
                        visible: panel.answers.hasError
                        width: stack.width
                        spacing: 12

                        ZVText {
                            objectName: "AnswerError"
                            width: stack.width
                            wrapMode: Text.Wrap
                            color: ZVEnv.palette.zvDanger
                            text: panel.answers.errorMessage
                        }

                        ZVButton {
                            visible: panel.answers.canRetry
                            variant: ZVButtonStyle.Neutral
                            size: ZVButtonStyle.Sm
                            text: qsTr("Erneut senden")
                            onClicked: panel.answers.retry()
                        }
                    }
                }
            }
        }

        Item {
            width: body.width
            height: 4
        }

        // Input bar.
        Item {
            id: inputBar

            x: 24
            width: body.width - 48
            height: Math.max(44, field.height + 24)

            ZVMaterial {
                anchors.fill: parent
                style: ZVMaterial.Control
                radius: 22
                shadow: ZVMaterial.NoShadow
            }

            Rectangle {
                anchors.fill: parent
                radius: 22
                color: "transparent"
                border.color: ZVEnv.palette.zvAccent
                border.width: 1
                opacity: panel.answers.live ? 1 : 0

                Behavior on opacity {
                    NumberAnimation {
                        duration: 250
                        easing.type: Easing.InOutQuad
                    }
                }
            }

            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.IBeamCursor
                onPressed: panel.view.activateInput()
            }

            // The level slot while a dictation writes into the field: the bars only while it
            // records with a meter.
            Item {
                objectName: "AnswerLevelSlot"
                x: 16
                y: inputBar.height - 13.5 - height
                width: 44
                height: 17
                visible: opacity > 0
                opacity: panel.answers.live ? 1 : 0

                Behavior on opacity {
                    NumberAnimation {
                        duration: 180
                        easing.type: Easing.InOutQuad
                    }
                }

                LevelBars {
                    objectName: "AnswerLevelBars"
                    anchors.centerIn: parent
                    visible: opacity > 0
                    opacity: panel.view.showsLiveLevelBars ? 1 : 0
                    meter: panel.view.liveLevel
                    baseHeight: 3
                    maxSpan: 14
                    farbe: ZVEnv.palette.zvAccent
                    stillBeiReduzierterBewegung: false
                    anzahl: 13
                    still: false
                    reduceMotion: ZVEnv.reduceMotion

                    Behavior on opacity {
                        NumberAnimation {
                            duration: 180
                            easing.type: Easing.InOutQuad
                        }
                    }
                }
            }

            AnswerQuestionField {
                id: field

                x: panel.answers.live ? 60 : 16
                y: 12
                width: inputBar.width - x - 44
                view: panel.view
                editor: false
                active: !panel.view.editingFirst
            }

            ZVPlainButton {
                id: send

                objectName: "AnswerSend"
                anchors.right: parent.right
                anchors.rightMargin: 8
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 8
                width: 28
                height: 28
                enabled: panel.view.sendEnabled
                scale: panel.view.sendFlash ? 1.14 : 1
                Accessible.name: qsTr("Senden")
                onClicked: panel.view.submitQuestion()

                Behavior on scale {
                    NumberAnimation {
                        duration: 200
                        easing.type: Easing.OutBack
                    }
                }

                Rectangle {
                    anchors.fill: parent
                    radius: 14
                    color: send.enabled ? ZVEnv.palette.zvAccent : ZVEnv.palette.zvGlassHover
                }

                ZVIconView {
                    anchors.centerIn: parent
                    size: 14
                    icon: "zv-arrow-right"
                    color: send.enabled ? "white" : ZVEnv.palette.zvTextPlaceholder
                }
            }
        }
    }
}
