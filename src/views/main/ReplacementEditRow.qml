import QtQuick
import ZelvanVoice.Components

// A rule edited in place: both sides in fields that start from the rule, "Übernehmen" while
// both hold more than blanks, and "Abbrechen". Return commits, Escape cancels.
FocusScope {
    id: editor

    property string original
    property string replacement
    readonly property bool canCommit: originalField.text.trim() !== "" && replacementField.text.trim() !== ""

    signal commit(string original, string replacement)
    signal cancel

    function tryCommit() {
        if (editor.canCommit)
            editor.commit(originalField.text, replacementField.text);
    }

    implicitHeight: 60
    height: implicitHeight
    Keys.onEscapePressed: editor.cancel()
    Component.onCompleted: originalField.forceActiveFocus()

    ZVHoverPlate {
        anchors.fill: parent
        shown: true
        radius: 10
    }

    Row {
        x: 8
        y: 8
        spacing: 12

        ZVAddField {
            id: originalField

            objectName: "editOriginal"
            width: Math.min(220, Math.max(120, (editor.width - 16 - 12 * 4 - 12 - 200) / 2))
            placeholderText: qsTr("Gesprochen")
            text: editor.original
            onSubmitted: editor.tryCommit()
        }

        ZVIconView {
            anchors.verticalCenter: parent.verticalCenter
            icon: "zv-arrow-right"
            size: 12
            color: ZVEnv.palette.zvTextSecondary
        }

        ZVAddField {
            id: replacementField

            objectName: "editReplacement"
            width: originalField.width
            placeholderText: qsTr("Geschrieben")
            text: editor.replacement
            onSubmitted: editor.tryCommit()
        }

        ZVButton {
            objectName: "commitEdit"
            anchors.verticalCenter: parent.verticalCenter
            visible: editor.canCommit
            variant: ZVButtonStyle.Prominent
            size: ZVButtonStyle.Sm
            text: qsTr("Übernehmen")
            onClicked: editor.tryCommit()
        }

        ZVButton {
            objectName: "cancelEdit"
            anchors.verticalCenter: parent.verticalCenter
            variant: ZVButtonStyle.Text
            size: ZVButtonStyle.Md
            text: qsTr("Abbrechen")
            Accessible.description: qsTr("Bearbeiten abbrechen")
            onClicked: editor.cancel()
        }
    }
}
