import QtQuick
import ZelvanVoice.Components

// One clickable line of the language list: the name, shown as given, over the glass hover plate.
ZVPlainButton {
    id: row

    property string name
    readonly property bool hover: row.hovered

    focusPolicy: Qt.NoFocus
    implicitWidth: 12 + nameText.implicitWidth + 12
    implicitHeight: 8 + nameText.implicitHeight + 8

    ZVHoverCursor {
    }

    background: ZVHoverPlate {
        shown: row.hover
        emphasized: true
        radius: 8
    }

    // qmllint disable deferred-property-id
    contentItem: Item {
        ZVText {
            id: nameText

            x: 12
            y: 8
            width: Math.max(0, parent.width - 24)
            textStyle: ZVTextStyles.body
            text: row.name
            elide: Text.ElideRight
            maximumLineCount: 1
        }
    }
    // qmllint enable deferred-property-id
}
