import QtQuick
import ZelvanVoice.Components

// A row of the sidebar: icon, title and, for a way out of the app, the external mark. The raised
// selection surface shows while the row is active or hovered. The whole rounded row is the click
// target.
ZVPlainButton {
    id: row

    // The destination the row stands for (empty for the settings entry).
    property string destination
    property string iconName
    property string title
    property bool isActive: false
    property bool isExternal: false
    readonly property bool isHovering: row.hovered

    implicitHeight: 36
    focusPolicy: Qt.NoFocus
    Accessible.role: Accessible.Button
    Accessible.name: row.title
    Accessible.selected: row.isActive

    ZVHoverCursor {
    }

    background: ZVMaterial {
        style: ZVMaterial.Selected
        radius: 9
        opacity: row.isActive || row.isHovering ? 1 : 0

        Behavior on opacity {
            NumberAnimation {
                duration: 120
                easing.type: Easing.InOutQuad
            }
        }
    }

    contentItem: Item {
        implicitHeight: 36

        Row {
            x: 12
            anchors.verticalCenter: parent.verticalCenter
            spacing: 11

            ZVIconView {
                anchors.verticalCenter: parent.verticalCenter
                width: 18
                height: 18
                size: 18
                icon: row.iconName
                color: row.isActive ? ZVEnv.palette.zvTextPrimary : ZVEnv.palette.zvTextSecondary
            }

            ZVText {
                anchors.verticalCenter: parent.verticalCenter
                textStyle: ZVTextStyles.navLabel
                text: row.title
            }
        }

        ZVIconView {
            visible: row.isExternal
            anchors.right: parent.right
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            width: 12
            height: 12
            size: 12
            icon: "zv-arrow-up-right"
            color: ZVEnv.palette.zvTextSecondary
        }
    }
}
