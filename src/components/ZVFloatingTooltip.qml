import QtQuick
import ZelvanVoice.Components

// Put inside a view: after the pointer has rested on it for 1.2 s, `text` shows in the shared
// floating tooltip window, above the view and never clipped by its window. `aussenHover`, when
// set, is the trigger instead of the pointer. The hover pause of the environment stops it, and a
// press on the view puts it away until the hover has ended and comes anew.
Item {
    id: tip

    property string text
    property var aussenHover
    readonly property bool showing: anchor.showing

    anchors.fill: parent

    FloatingTooltipAnchor {
        id: anchor

        anchors.fill: parent
        text: tip.text
        externalHover: tip.aussenHover
        paused: ZVEnv.hoverPause
        pointerInside: hover.hovered
    }

    HoverHandler {
        id: hover
    }

    // Watches presses on the view without taking them from it.
    PointHandler {
        acceptedButtons: Qt.AllButtons
        onActiveChanged: {
            if (active)
                anchor.dismiss();
        }
    }
}
