import QtQuick
import ZelvanVoice.Components

// A list of single words as removable chips under a field with an add button. Return or the add
// button adds the field's word (trimmed, lower case, once); a chip's remove control removes its
// word. The list is the caller's: every change is reported through `edited`.
Column {
    id: editor

    property var words: []
    property string placeholder
    property alias draft: field.text

    signal edited(var words)

    function add() {
        const next = ZVWordRules.chipsAdded(editor.words, field.text);
        field.text = "";
        if (next.length !== editor.words.length)
            editor.edited(next);
    }

    spacing: 14

    Row {
        spacing: 10

        ZVAddField {
            id: field

            objectName: "wordField"
            placeholderText: editor.placeholder
            onSubmitted: editor.add()
        }

        ZVAddButton {
            objectName: "wordAdd"
            anchors.verticalCenter: parent.verticalCenter
            size: 39
            onClicked: editor.add()
        }
    }

    ZVFlowLayout {
        objectName: "wordChips"
        visible: editor.words.length > 0
        width: editor.width
        spacing: 8
        lineSpacing: 8

        // qmllint disable unqualified
        Repeater {
            model: editor.words

            delegate: ZVToken {
                required property string modelData

                objectName: "word-" + modelData
                label: modelData
                canRemove: true
                onRemoveClicked: editor.edited(ZVWordRules.chipsRemoved(editor.words, modelData))
            }
        }
        // qmllint enable unqualified
    }
}
