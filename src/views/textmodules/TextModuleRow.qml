import QtQuick
import ZelvanVoice.Components

// One module of the library: title and call aliases, a one-line preview of its body and its number
// of fields (or that it is switched off). While the pointer is over it, copy and delete buttons
// take the count's place; a click elsewhere on the row opens the module.
Item {
    id: row

    property string moduleID
    property string title
    property string aliasLine
    property string fieldCount
    property bool moduleEnabled: true
    // The preview's styled text, each run escaped.
    property string preview
    readonly property bool hovered: hover.hovered

    signal open
    signal copy
    signal remove

    implicitHeight: content.height + 22
    height: implicitHeight

    Accessible.role: Accessible.Button
    Accessible.name: row.aliasLine === "" ? row.title : row.title + ", " + row.aliasLine
    Accessible.description: row.fieldCount
    Accessible.onPressAction: row.open()

    HoverHandler {
        id: hover
    }

    ZVHoverCursor {
    }

    ZVHoverPlate {
        anchors.fill: parent
        shown: row.hovered
        radius: 10
    }

    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton
        onClicked: row.open()
    }

    Column {
        id: content

        x: 12
        y: 11
        width: Math.max(0, row.width - 24 - countText.width - 24)
        spacing: 3
        opacity: row.moduleEnabled ? 1 : 0.5

        TextModuleTitleLine {
            width: content.width
            title: row.title
            aliasLine: row.aliasLine
        }

        Text {
            objectName: "modulePreview"
            width: content.width
            font: ZVTextStyles.body.withSize(14).withWeight(ZVTextStyles.Light).font
            color: ZVEnv.palette.zvTextSecondary
            // Built from escaped runs only.
            textFormat: Text.StyledText
            text: row.preview
            elide: Text.ElideRight
            maximumLineCount: 1
        }
    }

    ZVText {
        id: countText

        objectName: "fieldCount"
        anchors.right: parent.right
        anchors.rightMargin: 12
        y: content.y + content.children[0].y + (content.children[0].height - height) / 2
        textStyle: ZVTextStyles.body.withSize(13.5)
        color: ZVEnv.palette.zvTextSecondary
        text: row.fieldCount
        opacity: row.hovered ? 0 : 1

        Behavior on opacity {
            NumberAnimation {
                duration: 120
                easing.type: Easing.InOutQuad
            }
        }
    }

    Row {
        objectName: "rowActions"
        anchors.right: parent.right
        anchors.rightMargin: 8
        y: 7
        spacing: 2
        visible: opacity > 0
        opacity: row.hovered ? 1 : 0

        Behavior on opacity {
            NumberAnimation {
                duration: 120
                easing.type: Easing.InOutQuad
            }
        }

        ZVIconButton {
            objectName: "copyModule"
            iconName: "zv-copy"
            tooltip: qsTr("Text kopieren")
            confirmIcon: "zv-check"
            size: 30
            onActivated: row.copy()
        }

        ZVIconButton {
            objectName: "deleteModule"
            iconName: "zv-trash"
            tooltip: qsTr("Löschen")
            size: 30
            onActivated: row.remove()
        }
    }
}
