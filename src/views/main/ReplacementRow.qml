import QtQuick
import ZelvanVoice.Components

// One replacement rule in the list: the spoken side on one line, an arrow, the written side
// wrapping as it needs; while the pointer is over it, edit and delete buttons in its top corner.
Item {
    id: row

    property string original
    property string replacement
    readonly property bool hovered: hover.hovered

    signal edit
    signal remove

    implicitHeight: Math.max(36, content.height + 16)
    height: implicitHeight

    Accessible.role: Accessible.ListItem
    Accessible.name: row.original + " → " + row.replacement

    HoverHandler {
        id: hover
    }

    ZVHoverPlate {
        anchors.fill: parent
        shown: row.hovered
        radius: 10
    }

    Item {
        id: content

        readonly property real room: Math.max(0, row.width - 12 - 68)

        x: 12
        y: 8
        width: content.room
        height: Math.max(spoken.height, written.height)

        ZVText {
            id: spoken

            objectName: "spoken"
            width: Math.min(spoken.implicitWidth, Math.max(0, content.room - 22 - 40))
            textStyle: ZVTextStyles.body.withSize(14.5).withWeight(ZVTextStyles.Medium)
            text: row.original
            elide: Text.ElideRight
            maximumLineCount: 1
        }

        ZVIconView {
            x: spoken.width + 10
            // Its bottom edge sits 1 below the first baseline.
            y: spoken.baselineOffset + 1 - 12
            icon: "zv-arrow-right"
            size: 12
            color: ZVEnv.palette.zvTextSecondary
        }

        ZVText {
            id: written

            objectName: "written"
            x: spoken.width + 32
            // The first lines share the baseline.
            y: spoken.baselineOffset - written.baselineOffset
            width: Math.max(0, content.room - written.x)
            textStyle: ZVTextStyles.body.withSize(14).withWeight(ZVTextStyles.Light)
            color: ZVEnv.palette.zvTextSecondary
            text: row.replacement
            wrapMode: Text.Wrap
        }
    }

    Row {
        anchors.right: parent.right
        anchors.rightMargin: 4
        y: 5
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
            objectName: "editRule"
            iconName: "zv-pencil"
            tooltip: qsTr("Bearbeiten")
            size: 26
            onActivated: row.edit()
        }

        ZVIconButton {
            objectName: "deleteRule"
            iconName: "zv-x"
            tooltip: qsTr("Löschen")
            size: 26
            onActivated: row.remove()
        }
    }
}
