import QtQuick
import ZelvanVoice.Components

// The editor of a shortcut in the hero, below it while it is being changed: made for it the first
// time it is wanted (see HeroSection).
AdaptivePopover {
    id: editor

    // The pill or the keys it edits the shortcut of.
    property var owner: null

    anchorItem: editor.owner
    arrowEdge: Qt.TopEdge
    presented: editor.owner ? editor.owner.editing : false
    onDismissed: {
        if (editor.owner)
            editor.owner.editing = false;
    }
    padding: 12

    contentItem: MainShortcutField {
        field: editor.owner ? editor.owner.field : null
    }
}
