import QtQuick
import ZelvanVoice.Components

// A word of the dictionary in the glossary: the word, for a learned word or one with a heard form
// the learn icon and "gehört als …", and on hover a remove button ("Vergessen" for a learned word,
// "Entfernen" for one the user added) that reports `action`. 36 high, the hover glass behind it.
Item {
    id: row

    property string word
    property bool learned: false
    // The form the recogniser heard, when known.
    property string heardAs
    readonly property bool hovered: hover.hovered
    readonly property string removeLabel: row.learned ? qsTr("Vergessen") : qsTr("Entfernen")

    signal action

    implicitWidth: 12 + wordText.implicitWidth + (note.visible ? 10 + note.implicitWidth : 0) + 36
    implicitHeight: 36
    height: 36

    Accessible.role: Accessible.ListItem
    Accessible.name: row.word
    Accessible.onPressAction: row.action()

    HoverHandler {
        id: hover
    }

    ZVHoverPlate {
        anchors.fill: parent
        shown: row.hovered
        radius: 10
    }

    Row {
        x: 12
        anchors.verticalCenter: parent.verticalCenter
        width: row.width - 12 - 36
        spacing: 10

        ZVText {
            id: wordText

            objectName: "word"
            anchors.verticalCenter: parent.verticalCenter
            textStyle: ZVTextStyles.bodyMedium
            text: row.word
            maximumLineCount: 1
        }

        Row {
            id: note

            objectName: "heardAsNote"
            visible: row.learned || row.heardAs !== ""
            anchors.verticalCenter: parent.verticalCenter
            spacing: 6

            ZVIconView {
                anchors.verticalCenter: parent.verticalCenter
                icon: "zv-learn"
                size: 13
                color: ZVEnv.palette.zvTextSecondary
            }

            ZVText {
                objectName: "heardAs"
                visible: row.heardAs !== ""
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, Math.max(0, row.width - 12 - 36 - wordText.implicitWidth - 10 - 19))
                textStyle: ZVTextStyles.note
                text: qsTr("gehört als %1").arg(row.heardAs)
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }
    }

    Loader {
        anchors.right: parent.right
        anchors.rightMargin: 4
        anchors.verticalCenter: parent.verticalCenter
        width: 26
        height: 26
        active: row.hovered

        // The linter of this Qt version does not see the file's ids inside an inline
        // component; they resolve at run time.
        // qmllint disable unqualified
        sourceComponent: ZVIconButton {
            objectName: "removeWord"
            iconName: "zv-x"
            tooltip: row.removeLabel
            size: 26
            onActivated: row.action()
        }
        // qmllint enable unqualified
    }
}
