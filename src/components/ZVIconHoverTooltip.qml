import QtQuick
import ZelvanVoice.Components

// Put inside a view: once the pointer has rested on it for 0.175 s a bubble with `text` shows
// 40 above it, centred (kept within the window and the screen), until the pointer leaves. The bubble takes no clicks, and the view is
// raised above its siblings while it shows. A press on the view puts the bubble away until the
// pointer has left the view and comes back. The bubble is made the first time it shows.
Item {
    id: tip

    property string text
    // The view raised while the bubble shows; by default the one it is put in.
    property Item raises: null
    // Set by a control that follows the pointer itself: the rest counts while `hoveredBy` holds.
    property bool external: false
    property bool hoveredBy: false
    readonly property bool showing: timing.showTip

    anchors.fill: parent

    ZVHoverTip {
        id: timing

        // Without a text there is nothing to show, however long the pointer rests.
        hovered: tip.text.length > 0 && (tip.external ? tip.hoveredBy : hover.hovered)
        paused: ZVEnv.hoverPause
        onShowTipChanged: {
            if (timing.showTip)
                bubbleLoader.active = true;
            const view = tip.raises ? tip.raises : tip.parent;
            if (view)
                view.z = timing.showTip ? 1 : 0;
        }
    }

    HoverHandler {
        id: hover

        enabled: !tip.external
    }

    // Watches presses on the view without taking them from it.
    PointHandler {
        acceptedButtons: Qt.AllButtons
        onActiveChanged: {
            if (active)
                timing.dismiss();
        }
    }

    Loader {
        id: bubbleLoader

        objectName: "tooltipBubble"
        // Centred over the view, slid back inside the window and the screen's visible frame.
        x: {
            const start = (tip.width - bubbleLoader.width) / 2;
            const room = ZVPopoverRoom.room(tip);
            return room.width > 0 ? ZVPopoverRoom.keepInside(start, bubbleLoader.width, room.x, room.x + room.width)
                                  : start;
        }
        y: -40
        active: false

        // The linter of this Qt version does not see the file's ids inside an inline
        // component; they resolve at run time.
        // qmllint disable unqualified
        sourceComponent: ZVTooltipBubble {
            id: bubble

            text: tip.text
            // Made while it starts to show: it fades in from clear as before.
            opacity: 0
            visible: opacity > 0
            Component.onCompleted: bubble.opacity = Qt.binding(() => timing.showTip ? 1 : 0)

            Behavior on opacity {
                NumberAnimation {
                    duration: 120
                    easing.type: Easing.InOutQuad
                }
            }

            // The shadow under the bubble.
            Rectangle {
                z: -1
                anchors.fill: parent
                anchors.topMargin: 1
                anchors.bottomMargin: -1
                radius: parent.radius
                color: Qt.rgba(0, 0, 0, 0.22)
                opacity: 0.5
            }
        }
        // qmllint enable unqualified
    }
}
