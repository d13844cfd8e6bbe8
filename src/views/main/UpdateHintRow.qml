import QtQuick
import ZelvanVoice.Components

// The row at the foot of the sidebar that installs a prepared update on click: refresh icon,
// "Update installieren" and, with a known version, its version line, on an accent tint.
ZVPlainButton {
    id: row

    property string versionLine
    readonly property bool isHovering: row.hovered

    implicitHeight: row.contentItem.implicitHeight + 32
    focusPolicy: Qt.NoFocus
    Accessible.role: Accessible.Button
    Accessible.name: qsTr("Update installieren")

    ZVHoverCursor {
    }

    background: Rectangle {
        color: Qt.rgba(ZVEnv.palette.zvAccent.r, ZVEnv.palette.zvAccent.g, ZVEnv.palette.zvAccent.b,
                       row.isHovering ? 0.2 : 0.12)

        Behavior on color {
            ColorAnimation {
                duration: 150
                easing.type: Easing.OutQuad
            }
        }
    }

    // The row within carries no id: the content item is built when the control asks for it.
    contentItem: Item {
        implicitHeight: children.length > 0 ? children[0].implicitHeight : 0

        Row {
            x: 22
            anchors.verticalCenter: parent.verticalCenter
            spacing: 11

            ZVIconView {
                anchors.verticalCenter: parent.verticalCenter
                width: 18
                height: 18
                size: 18
                icon: "zv-refresh"
                color: ZVEnv.palette.zvAccent
            }

            Column {
                anchors.verticalCenter: parent.verticalCenter
                spacing: 1

                ZVText {
                    objectName: "updateTitle"
                    textStyle: ZVTextStyles.body.withSize(14.5).withWeight(ZVTextStyles.Medium)
                    color: ZVEnv.palette.zvAccent
                    text: qsTr("Update installieren")
                }

                ZVText {
                    objectName: "updateVersion"
                    visible: row.versionLine !== ""
                    textStyle: ZVTextStyles.body.withSize(12.5).withWeight(ZVTextStyles.Regular)
                    color: ZVEnv.palette.zvAccent
                    opacity: 0.85
                    text: row.versionLine
                }
            }
        }
    }
}
