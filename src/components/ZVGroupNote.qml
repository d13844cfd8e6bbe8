import QtQuick
import ZelvanVoice.Components

// The explanatory paragraph under a group: wraps as it needs, at most 600 wide, at the leading edge.
Item {
    id: root

    property string text

    implicitWidth: Math.min(600, note.implicitWidth) + 24
    implicitHeight: note.implicitHeight + 4

    ZVText {
        id: note

        x: 12
        y: 4
        width: Math.min(600, root.width - 24)
        textStyle: ZVTextStyles.note
        text: root.text
        wrapMode: Text.Wrap
    }
}
