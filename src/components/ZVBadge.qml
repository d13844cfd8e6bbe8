import QtQuick
import ZelvanVoice.Components

// A small badge in the look of its tone.
Rectangle {
    id: badge

    enum Tone {
        Accent,
        Neutral,
        ContrastFilled
    }

    property string text
    property int tone: ZVBadge.Neutral

    implicitWidth: label.implicitWidth + 14
    implicitHeight: label.implicitHeight + 6
    radius: height / 2
    color: badge.tone === ZVBadge.Accent ? Qt.rgba(ZVEnv.palette.zvAccent.r, ZVEnv.palette.zvAccent.g, ZVEnv.palette.zvAccent.b, 0.14)
         : badge.tone === ZVBadge.ContrastFilled ? ZVEnv.palette.zvTextPrimary : ZVEnv.palette.zvBadgeBackground

    ZVText {
        id: label

        anchors.centerIn: parent
        textStyle: ZVTextStyles.badge
        color: badge.tone === ZVBadge.Accent ? ZVEnv.palette.zvAccent
             : badge.tone === ZVBadge.ContrastFilled ? ZVEnv.palette.zvAppBackground
                                                      : ZVEnv.palette.zvBadgeText
        text: badge.text
    }
}
