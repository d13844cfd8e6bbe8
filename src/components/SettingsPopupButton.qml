import QtQuick
import ZelvanVoice.Components

// A control that looks like a closed drop-down menu (label, chevron, raised surface) and runs
// `clicked` instead of opening a menu. At least 180 wide and 32 high; it keeps its own width.
ZVPlainButton {
    id: control

    property string label
    readonly property bool hover: control.hovered

    focusPolicy: Qt.NoFocus
    Accessible.description: control.label

    ZVHoverCursor {
        active: control.enabled
    }

    background: ZVMaterial {
        style: control.hover ? ZVMaterial.Selected : ZVMaterial.Control
        radius: 9
    }

    // qmllint disable deferred-property-id
    contentItem: Item {
        implicitWidth: Math.max(180, 12 + labelText.implicitWidth + 8 + 12 + 10)
        implicitHeight: 32

        ZVText {
            id: labelText

            x: 12
            anchors.verticalCenter: parent.verticalCenter
            width: Math.max(0, parent.width - 12 - 8 - 12 - 10)
            textStyle: ZVTextStyles.label
            text: control.label
            elide: Text.ElideRight
            maximumLineCount: 1
        }

        ZVIconView {
            anchors.right: parent.right
            anchors.rightMargin: 10
            anchors.verticalCenter: parent.verticalCenter
            icon: "zv-chevron-down"
            size: 12
            color: ZVEnv.palette.zvTextSecondary
        }
    }
    // qmllint enable deferred-property-id
}
