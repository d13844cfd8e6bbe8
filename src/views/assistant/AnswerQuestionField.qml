import QtQuick
import ZelvanVoice.Components
import ZelvanVoice.Views

// The linter of this Qt version does not resolve the assistant's types that the views module
// registers from below it (QML_FOREIGN), nor ids used inside the delegates; they resolve at run
// time, and the QML smoke test loads this file without a warning.
// qmllint disable

// The answer panel's multi-line question field: Return sends, Shift-Return breaks the line, Esc
// gives up the focus (or, empty, closes the panel); it grows from one line to four and then
// scrolls by whole lines.
Item {
    id: root

    required property AnswerViewModel view
    // The editor of the first question (else the input field at the bottom).
    property bool editor: false
    property bool active: true
    readonly property real lineHeight: 20
    readonly property real fieldHeight: Math.max(root.lineHeight, Math.min(Math.ceil(area.contentHeight),
                                                                        Math.ceil(4 * area.lineStep)))

    height: root.fieldHeight
    onFieldHeightChanged: {
        if (!root.editor)
            root.view.inputHeight = root.fieldHeight;
    }

    onActiveChanged: area.text = root.active ? root.view.model.input : ""

    Connections {
        target: root.view

        function onFocusRequestChanged() {
            if (!root.editor && root.active)
                area.forceActiveFocus();
        }

        function onEditFocusRequestChanged() {
            if (root.editor)
                Qt.callLater(() => area.forceActiveFocus());
        }
    }

    ZVText {
        // The placeholder; clicks pass to the field.
        visible: area.text === "" || !root.active
        width: root.width
        elide: Text.ElideRight
        maximumLineCount: 1
        color: ZVEnv.palette.zvTextPlaceholder
        font.italic: root.view.model.live
        text: root.view.model.live ? qsTr("Diktat läuft …") : qsTr("Frage stellen …")
        Accessible.ignored: true
    }

    Flickable {
        id: scroller

        anchors.fill: parent
        visible: root.active
        contentWidth: width
        contentHeight: area.contentHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        interactive: contentHeight > height
        // Whole lines at the top of the visible part.
        onMovementEnded: scroller.contentY = Math.round(scroller.contentY / area.lineStep) * area.lineStep

        TextEdit {
            id: area

            // The height of one line as laid out.
            readonly property real lineStep: area.lineCount > 0 ? area.contentHeight / area.lineCount : root.lineHeight

            objectName: root.editor ? "AnswerEditField" : "AnswerInputField"
            width: scroller.width
            wrapMode: TextEdit.Wrap
            textFormat: TextEdit.PlainText
            font: ZVTextStyles.body.font
            color: ZVEnv.palette.zvTextPrimary
            selectByMouse: true
            Component.onCompleted: area.text = root.active ? root.view.model.input : ""
            Accessible.role: Accessible.EditableText
            Accessible.name: qsTr("Frage stellen …")
            onTextChanged: {
                if (root.active && area.text !== root.view.model.input)
                    root.view.model.input = area.text;
            }
            onCursorRectangleChanged: {
                if (area.cursorRectangle.y < scroller.contentY)
                    scroller.contentY = area.cursorRectangle.y;
                else if (area.cursorRectangle.y + area.cursorRectangle.height > scroller.contentY + scroller.height)
                    scroller.contentY = area.cursorRectangle.y + area.cursorRectangle.height - scroller.height;
            }
            Keys.onPressed: event => {
                if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
                    event.accepted = true;
                    if (event.modifiers & Qt.ShiftModifier)
                        area.insert(area.cursorPosition, "\n");
                    else if (root.editor)
                        root.view.submitEditedFirst();
                    else
                        root.view.submitQuestion();
                } else if (event.key === Qt.Key_Escape) {
                    event.accepted = true;
                    if (root.editor)
                        root.view.cancelEditingFirst();
                    else if (root.view.escapeInInput())
                        area.focus = false;
                }
            }

            Connections {
                target: root.view.model

                // The field follows the question text; a dictation writing into it puts the caret
                // at the end.
                function onInputChanged() {
                    if (!root.active)
                        return;
                    if (area.text !== root.view.model.input)
                        area.text = root.view.model.input;
                    if (root.view.model.live)
                        area.cursorPosition = area.length;
                }
            }
        }
    }
}
