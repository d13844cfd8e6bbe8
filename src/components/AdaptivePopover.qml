import QtQuick
import QtQuick.Controls
import ZelvanVoice.Components

// A popover pointing at the bounds of another item, for the shared controls. Given an arrow
// edge, it opens on that side (the arrow edge is the popover's edge that faces the item:
// Qt.TopEdge opens below it) unless its room leaves it too little there and more on the other
// side, where it then opens. Without one the side is chosen by the room, below the item first.
// Its room is the window and the visible frame of the screen the window is on: along the edge
// it opens on the popover slides to stay within both, its arrow still pointing at the item. It
// lives inside the window, never as a window of its own.
Popup {
    id: popover

    // The item whose bounds the popover points at.
    property Item anchorItem: parent
    // Qt.TopEdge, Qt.BottomEdge, Qt.LeftEdge or Qt.RightEdge; 0 lets the room decide.
    property int arrowEdge: 0
    // Shown while true. An owner binds it to a flag of its own and lowers that flag on `dismissed`;
    // unbound, closing the popover sets it back.
    property bool presented: false

    signal dismissed
    readonly property real arrowSize: 7
    // Counts the openings: the side is chosen again as the popover opens, where the item then is.
    property int openings: 0
    readonly property int effectiveEdge: {
        openings;
        return edgeByRoom(arrowEdge !== 0 ? arrowEdge : Qt.TopEdge, anchorItem ? ZVPopoverRoom.room(anchorItem)
                                                                               : Qt.rect(0, 0, 0, 0));
    }

    // The room in the item's coordinates, taken again at each opening (and as the popover's size
    // changes).
    readonly property rect room: {
        openings;
        width;
        height;
        return anchorItem ? ZVPopoverRoom.room(anchorItem) : Qt.rect(0, 0, 0, 0);
    }
    // Where the arrow meets the facing edge, from the popover's start: at the item's centre, kept
    // clear of the rounded corners.
    readonly property real arrowAt: {
        const horizontal = effectiveEdge === Qt.LeftEdge || effectiveEdge === Qt.RightEdge;
        const length = horizontal ? height : width;
        const centre = horizontal ? (anchorItem ? anchorItem.height : 0) / 2 - y : (anchorItem ? anchorItem.width : 0) / 2 - x;
        const inset = 8 + arrowSize;
        return length < 2 * inset ? length / 2 : Math.max(inset, Math.min(centre, length - inset));
    }

    // `preferred` when the room has space for the popover on that side or no more on the
    // opposite one; the opposite edge otherwise.
    function edgeByRoom(preferred, space) {
        if (!anchorItem || space.width <= 0 || space.height <= 0)
            return preferred;
        const horizontal = preferred === Qt.LeftEdge || preferred === Qt.RightEdge;
        const needed = (horizontal ? implicitWidth : implicitHeight) + arrowSize;
        // Room on the far side of the item (right, below) and on its near side (left, above).
        const far = horizontal ? space.x + space.width - anchorItem.width : space.y + space.height - anchorItem.height;
        const near = horizontal ? -space.x : -space.y;
        const opensFar = preferred === Qt.TopEdge || preferred === Qt.LeftEdge;
        const room = opensFar ? far : near;
        if (room >= needed || room >= (opensFar ? near : far))
            return preferred;
        switch (preferred) {
        case Qt.TopEdge:
            return Qt.BottomEdge;
        case Qt.BottomEdge:
            return Qt.TopEdge;
        case Qt.LeftEdge:
            return Qt.RightEdge;
        default:
            return Qt.LeftEdge;
        }
    }

    parent: anchorItem
    // The room above keeps it in; the popup's own margins would move it without its arrow.
    margins: -1
    padding: 10
    modal: false
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    x: {
        const w = anchorItem ? anchorItem.width : 0;
        switch (effectiveEdge) {
        case Qt.LeftEdge:
            return w + arrowSize;
        case Qt.RightEdge:
            return -width - arrowSize;
        default:
            return room.width > 0 ? ZVPopoverRoom.keepInside((w - width) / 2, width, room.x, room.x + room.width)
                                  : (w - width) / 2;
        }
    }
    y: {
        const h = anchorItem ? anchorItem.height : 0;
        switch (effectiveEdge) {
        case Qt.BottomEdge:
            return -height - arrowSize;
        case Qt.LeftEdge:
        case Qt.RightEdge:
            return room.height > 0 ? ZVPopoverRoom.keepInside((h - height) / 2, height, room.y, room.y + room.height)
                                   : (h - height) / 2;
        default:
            return h + arrowSize;
        }
    }

    onAboutToShow: openings++
    onPresentedChanged: presented ? open() : close()
    // Closed from within (a click outside, Escape): an owner that binds `presented` to a flag of
    // its own lowers that flag on `dismissed`, which keeps its binding; an unbound flag is lowered
    // here.
    onClosed: {
        if (!presented)
            return;
        dismissed();
        if (presented)
            presented = false;
    }
    Component.onCompleted: if (presented) open()

    background: Rectangle {
        color: ZVEnv.palette.zvAppBackground
        border.color: ZVEnv.palette.zvGlassRing
        border.width: 0.5
        radius: 8

        // The arrow: a square turned by 45°, half of it showing beyond the facing edge.
        Rectangle {
            width: popover.arrowSize * 2
            height: width
            rotation: 45
            color: parent.color
            border.color: parent.border.color
            border.width: parent.border.width
            z: -1
            x: {
                switch (popover.effectiveEdge) {
                case Qt.LeftEdge:
                    return -width / 2;
                case Qt.RightEdge:
                    return parent.width - width / 2;
                default:
                    return popover.arrowAt - width / 2;
                }
            }
            y: {
                switch (popover.effectiveEdge) {
                case Qt.BottomEdge:
                    return parent.height - height / 2;
                case Qt.LeftEdge:
                case Qt.RightEdge:
                    return popover.arrowAt - height / 2;
                default:
                    return -height / 2;
                }
            }
        }
    }
}
