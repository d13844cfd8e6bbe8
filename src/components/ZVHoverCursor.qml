import QtQuick
import ZelvanVoice.Components

// The pointing hand over an active control. Off while the control is disabled or hover
// reactions are paused; the arrow comes back when it goes off.
HoverHandler {
    id: handler

    property bool active: true

    enabled: handler.active && !ZVEnv.hoverPause
    cursorShape: Qt.PointingHandCursor
}
