import QtQuick
import ZelvanVoice.Components

// A module whose synchronisation has a conflict: its title line, what happened, and the two ways
// out that fit the reason. No hover and no click of its own.
Item {
    id: row

    property string moduleID
    property string title
    property string aliasLine
    property string message
    property string firstLabel
    property string secondLabel

    signal firstChosen
    signal secondChosen

    implicitHeight: Math.max(content.height, buttons.height) + 22
    height: implicitHeight

    Accessible.role: Accessible.Grouping
    Accessible.name: row.title + ": " + row.message

    Column {
        id: content

        x: 12
        anchors.verticalCenter: parent.verticalCenter
        width: Math.max(0, row.width - 24 - buttons.width - 16)
        spacing: 3

        TextModuleTitleLine {
            width: content.width
            title: row.title
            aliasLine: row.aliasLine
        }

        Item {
            width: content.width
            height: messageText.height

            ZVIconView {
                // Its bottom edge 2 below the text's first baseline.
                y: messageText.baselineOffset + 2 - 15
                icon: "zv-warn"
                size: 15
                color: ZVEnv.palette.zvDanger
            }

            ZVText {
                id: messageText

                objectName: "conflictMessage"
                x: 15 + 7
                width: Math.max(0, parent.width - x)
                textStyle: ZVTextStyles.body.withSize(14).withWeight(ZVTextStyles.Light)
                text: row.message
                wrapMode: Text.Wrap
            }
        }
    }

    Row {
        id: buttons

        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 4

        ZVButton {
            objectName: "conflictFirst"
            variant: ZVButtonStyle.Neutral
            size: ZVButtonStyle.Sm
            text: row.firstLabel
            onClicked: row.firstChosen()
        }

        ZVButton {
            objectName: "conflictSecond"
            variant: ZVButtonStyle.Text
            size: ZVButtonStyle.Sm
            text: row.secondLabel
            onClicked: row.secondChosen()
        }
    }
}
