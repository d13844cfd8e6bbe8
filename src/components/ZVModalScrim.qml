import QtQuick
import ZelvanVoice.Components

// A dialog inside its window: the window dimmed, the dialog on a centred card `cardWidth` wide
// (24 inner padding). A click on the dimmed area or Escape reports `dismissed`; the owner hides
// the scrim.
Item {
    id: scrim

    property real cardWidth: 420
    // Off while a card above this one takes the keyboard's Escape.
    property bool escapeEnabled: true
    default property alias content: contentSlot.data

    signal dismissed

    anchors.fill: parent

    Shortcut {
        sequence: "Escape"
        context: Qt.WindowShortcut
        enabled: scrim.visible && scrim.escapeEnabled
        onActivated: scrim.dismissed()
    }

    Rectangle {
        objectName: "dimming"
        anchors.fill: parent
        color: Qt.rgba(0, 0, 0, 0.34)

        MouseArea {
            anchors.fill: parent
            onClicked: scrim.dismissed()
        }
    }

    Item {
        id: card

        objectName: "card"
        anchors.centerIn: parent
        width: scrim.cardWidth
        height: Math.min(contentSlot.childrenRect.height + 48, scrim.height - 80)
        containmentMask: surface

        ZVMaterial {
            id: surface

            anchors.fill: parent
            anchors.margins: -margin
            style: ZVMaterial.Pane
            radius: 16
        }

        Rectangle {
            anchors.fill: parent
            radius: 16
            color: Qt.rgba(ZVEnv.palette.zvAppBackground.r, ZVEnv.palette.zvAppBackground.g,
                           ZVEnv.palette.zvAppBackground.b, 0.6)
        }

        // Clicks on the card stay on the card.
        MouseArea {
            anchors.fill: parent
            containmentMask: surface
        }

        Item {
            id: contentSlot

            x: 24
            y: 24
            width: scrim.cardWidth - 48
            height: card.height - 48
            clip: true
        }
    }
}
