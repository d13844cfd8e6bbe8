import QtQuick
import ZelvanVoice.Components

// An explanatory line of the setup steps: an 18-point icon in the secondary colour, 12 before
// the text, which wraps as it needs.
Item {
    id: row

    property string icon
    property string text

    implicitHeight: label.implicitHeight

    ZVIconView {
        // The icon's centre sits 5 above the text's first baseline.
        y: label.y + label.baselineOffset - 5 - 9
        width: 18
        height: 18
        icon: row.icon
        size: 18
        color: ZVEnv.palette.zvTextSecondary
    }

    ZVText {
        id: label

        x: 30
        width: Math.max(0, row.width - 30)
        text: row.text
        wrapMode: Text.Wrap
    }
}
