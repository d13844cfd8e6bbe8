import QtQuick
import ZelvanVoice.Components

// The title line of a screen or page: the title, and an optional view at the trailing end, both
// at the top; at least 48 high, the full width.
Item {
    id: root

    property string title
    default property alias trailing: trailingSlot.data

    implicitWidth: titleText.implicitWidth + 16 + trailingSlot.width
    implicitHeight: Math.max(48, titleText.height, trailingSlot.height)

    ZVText {
        id: titleText

        width: Math.max(0, root.width - (trailingSlot.width > 0 ? trailingSlot.width + 16 : 0))
        textStyle: ZVTextStyles.screenTitle
        text: root.title
        wrapMode: Text.Wrap
    }

    Item {
        id: trailingSlot

        anchors.right: parent.right
        width: childrenRect.width
        height: childrenRect.height
    }
}
