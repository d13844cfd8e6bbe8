import QtQuick
import ZelvanVoice.Components

// A small info symbol; a click opens a popover with `paragraphs`, a second click closes it. The
// symbol brightens while hovered or open.
ZVPlainButton {
    id: control

    property var paragraphs: []
    property bool isOpen: false

    implicitWidth: 18
    implicitHeight: 18
    onClicked: control.isOpen = !control.isOpen

    ZVHoverCursor {
    }

    contentItem: Item {
        ZVIconView {
            anchors.centerIn: parent
            icon: "zv-info"
            size: 13
            color: control.isOpen || control.hovered ? ZVEnv.palette.zvTextPrimary
                                                     : ZVEnv.palette.zvTextSecondary
        }
    }

    AdaptivePopover {
        id: popover

        objectName: "infoPopover"
        anchorItem: control
        arrowEdge: Qt.TopEdge
        padding: 14
        // Escape closes it while it has the focus.
        focus: true
        presented: control.isOpen
        onDismissed: control.isOpen = false

        Column {
            width: 250
            spacing: 9

            Repeater {
                model: control.paragraphs

                delegate: ZVText {
                    required property string modelData

                    width: 250
                    textStyle: ZVTextStyles.body.withSize(14)
                    text: modelData
                    wrapMode: Text.Wrap
                }
            }
        }
    }
}
