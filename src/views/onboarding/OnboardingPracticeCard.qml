import QtQuick
import ZelvanVoice.Components
import ZelvanVoice.Views

// The document-like card of a practice: the field, a hairline, and what to do below it.
ZVDocumentSurface {
    id: card

    property alias field: fieldSlot.data
    property alias information: informationSlot.data

    cornerRadius: 24
    implicitHeight: column.height

    Column {
        id: column

        width: card.width

        Item {
            width: column.width
            height: fieldSlot.childrenRect.height + 56

            Item {
                id: fieldSlot

                x: 28
                y: 28
                width: parent.width - 56
                height: childrenRect.height
            }
        }

        Rectangle {
            width: column.width
            height: 1
            color: Qt.rgba(ZVEnv.palette.zvInkWash.r, ZVEnv.palette.zvInkWash.g, ZVEnv.palette.zvInkWash.b, 0.08)
        }

        Item {
            width: column.width
            height: informationSlot.childrenRect.height + 56

            Item {
                id: informationSlot

                x: 28
                y: 28
                width: parent.width - 56
                height: childrenRect.height
            }
        }
    }
}
