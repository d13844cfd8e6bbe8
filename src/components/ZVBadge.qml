import QtQuick
import ZelvanVoice.Components

// A short label in a rounded capsule next to a title: accent (accent text and a faint accent
// line), neutral (secondary text and a faint ink line) or contrast-filled (badge colours, no
// line). Always its ideal size: one line, never cut.
Item {
    id: badge

    enum Tone {
        Accent,
        Neutral,
        ContrastFilled
    }

    property string text
    property int tone: ZVBadge.Neutral
    readonly property bool hasBorder: badge.tone !== ZVBadge.ContrastFilled
    readonly property bool bold: badge.tone === ZVBadge.Accent && ZVEnv.surfaceTheme === ZVEnv.Neutral

    implicitWidth: label.implicitWidth + 16
    implicitHeight: label.implicitHeight + 4
    width: implicitWidth
    height: implicitHeight

    Rectangle {
        objectName: "badgeShape"
        anchors.fill: parent
        radius: 7
        color: badge.tone === ZVBadge.ContrastFilled ? ZVEnv.palette.zvBadgeBackground : "transparent"
        border.width: badge.hasBorder ? 1 : 0
        border.color: badge.tone === ZVBadge.Accent
                      ? Qt.rgba(ZVEnv.palette.zvAccent.r, ZVEnv.palette.zvAccent.g, ZVEnv.palette.zvAccent.b, 0.45)
                      : Qt.rgba(ZVEnv.palette.zvInkWash.r, ZVEnv.palette.zvInkWash.g, ZVEnv.palette.zvInkWash.b, 0.22)
    }

    ZVText {
        id: label

        objectName: "badgeLabel"
        x: 8
        y: 2
        textStyle: badge.bold ? ZVTextStyles.badge.withWeight(ZVTextStyles.Bold) : ZVTextStyles.badge
        color: badge.tone === ZVBadge.Accent ? ZVEnv.palette.zvAccent
             : badge.tone === ZVBadge.ContrastFilled ? ZVEnv.palette.zvBadgeText
                                                      : ZVEnv.palette.zvTextSecondary
        text: badge.text
        wrapMode: Text.NoWrap
    }
}
