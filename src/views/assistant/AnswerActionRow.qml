import QtQuick
import ZelvanVoice.Components
import ZelvanVoice.Views

// The linter of this Qt version does not resolve the assistant's types that the views module
// registers from below it (QML_FOREIGN), nor ids used inside the delegates; they resolve at run
// time, and the QML smoke test loads this file without a warning.
// qmllint disable

// The two buttons under an answer (copy, insert at the cursor) with their feedback in place, and
// the check hint.
Row {
    id: row

    required property AnswerViewModel view
    required property string plainText
    required property bool alwaysVisible
    required property bool blockHovered
    property bool checkHint: false
    // The width of the answer above, which the hint does not pass.
    property real availableWidth: 372

    x: -7
    spacing: 2

    AnswerCopyAction {
        id: copyAction

        view: row.view
    }

    AnswerInsertAction {
        id: insertAction

        view: row.view
    }

    ZVIconButton {
        id: copyButton

        objectName: "AnswerCopy"
        size: 28
        opacity: copyButton.hovered || row.alwaysVisible || row.blockHovered || copyAction.copied
                 || copyAction.failed ? 1 : 0
        iconName: copyAction.failed ? "zv-warn" : copyAction.copied ? "zv-check" : "zv-copy"
        tint: copyAction.copied || copyAction.failed ? ZVEnv.palette.zvTextPrimary : ZVEnv.palette.zvTextSecondary
        tooltip: qsTr("Antwort kopieren")
        onActivated: copyAction.copy(row.plainText)
    }

    ZVIconButton {
        id: insertButton

        objectName: "AnswerInsert"
        size: 28
        opacity: insertButton.hovered || row.alwaysVisible || row.blockHovered
                 || insertAction.feedback !== AnswerInsertAction.None ? 1 : 0
        iconName: insertAction.feedback === AnswerInsertAction.Inserted ? "zv-check"
                  : insertAction.feedback === AnswerInsertAction.Failed ? "zv-warn" : "zv-return"
        tint: insertAction.feedback !== AnswerInsertAction.None ? ZVEnv.palette.zvTextPrimary
                                                                : ZVEnv.palette.zvTextSecondary
        tooltip: qsTr("Antwort einfügen")
        onActivated: insertAction.insert(row.plainText)

        Behavior on opacity {
            NumberAnimation {
                duration: 150
                easing.type: Easing.OutQuad
            }
        }
    }

    ZVText {
        visible: insertAction.feedback === AnswerInsertAction.Failed
        anchors.verticalCenter: parent.verticalCenter
        textStyle: ZVTextStyles.caption
        text: qsTr("Nicht eingefügt – kein Textfeld aktiv")
    }

    ZVText {
        id: hint

        visible: row.checkHint
        width: Math.min(hint.implicitWidth, row.availableWidth - 60)
        elide: Text.ElideRight
        anchors.verticalCenter: parent.verticalCenter
        textStyle: ZVTextStyles.caption
        text: qsTr("Angaben weichen vom markierten Text ab – bitte prüfen.")
    }
}
