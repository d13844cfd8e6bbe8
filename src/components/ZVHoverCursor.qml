import QtQuick
import ZelvanVoice.Components

// The pointing hand over an active control (HoverCursorState). Off while `active` is false, the
// control is disabled or hover reactions are paused; the arrow comes back when it goes off.
HoverHandler {
    id: handler

    property bool active: true
    readonly property bool hoverPaused: ZVEnv.hoverPause
    readonly property bool inside: handler.cursorState.inside
    readonly property HoverCursorState cursorState: HoverCursorState {
        item: handler.target
        enabled: handler.active
        paused: handler.hoverPaused
        hovered: handler.hovered
        position: handler.point.position
    }
}
