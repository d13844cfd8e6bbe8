import QtQuick
import ZelvanVoice.Components

// A row with a label on the left and a control on the right, at least 48 high, inset 12 on both
// sides, with the hover glass behind it while the pointer is over it. No click of its own.
Item {
    id: row

    property Item label: null
    default property alias control: controlSlot.data
    readonly property bool hover: hoverHandler.hovered

    implicitWidth: 12 + (row.label ? row.label.implicitWidth : 0) + 64 + controlSlot.implicitWidth + 12
    implicitHeight: Math.max(48, row.label ? row.label.implicitHeight : 0, controlSlot.implicitHeight)

    onLabelChanged: {
        if (row.label) {
            row.label.parent = labelSlot;
            row.label.anchors.verticalCenter = labelSlot.verticalCenter;
        }
    }

    HoverHandler {
        id: hoverHandler
    }

    ZVHoverPlate {
        anchors.fill: parent
        shown: row.hover
        radius: 10
    }

    Item {
        id: labelSlot

        x: 12
        width: Math.max(0, row.width - 24 - 64 - controlSlot.width)
        height: row.height
        clip: false
    }

    Item {
        id: controlSlot

        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        implicitWidth: childrenRect.width
        implicitHeight: childrenRect.height
        width: implicitWidth
        height: implicitHeight
    }
}
