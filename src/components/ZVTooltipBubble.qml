import QtQuick
import ZelvanVoice.Components

// A tooltip's bubble: the text at 13 pt in near-white on the tooltip fill (hell) or a dark grey
// (dunkel). No shadow, timing or hover of its own.
Rectangle {
    id: bubble

    enum Ground {
        Hell,
        Dunkel
    }

    property string text
    property int ground: ZVTooltipBubble.Hell

    implicitWidth: label.implicitWidth + 24
    implicitHeight: label.implicitHeight + 14
    radius: 9
    color: bubble.ground === ZVTooltipBubble.Hell ? ZVEnv.palette.zvTooltipFill : Qt.rgba(0.22, 0.22, 0.22, 1)

    ZVText {
        id: label

        anchors.centerIn: parent
        textStyle: ZVTextStyles.caption.withSize(13).withWeight(ZVTextStyles.Regular)
        color: Qt.rgba(0.96, 0.96, 0.96, 1)
        text: bubble.text
    }
}
