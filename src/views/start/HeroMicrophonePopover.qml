import QtQuick
import ZelvanVoice.Components

// The hero's choice of the microphone, below its pill while it is open: made when it first opens
// (see HeroSection).
AdaptivePopover {
    id: popover

    // The hero it chooses for: its model and whether the choice is open.
    property var hero: null

    arrowEdge: Qt.TopEdge
    presented: popover.hero ? popover.hero.microphoneOpen : false
    onDismissed: {
        if (popover.hero)
            popover.hero.microphoneOpen = false;
    }

    contentItem: ZVMenuPopoverList {
        rows: popover.hero ? popover.hero.model.microphoneRows : []
        selection: popover.hero ? popover.hero.model.microphoneSelection : undefined
        onPick: index => {
            popover.hero.microphoneOpen = false;
            popover.hero.model.pickMicrophone(popover.hero.model.microphoneRows[index].option);
        }
    }
}
