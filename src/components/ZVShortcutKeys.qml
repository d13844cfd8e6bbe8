import QtQuick
import ZelvanVoice.Components

// A shortcut as a row of compact key caps, read by assistive technology as one element.
// `shortcut` is {keyCode (absent: none), modifiers, isFnKey, display}.
Row {
    id: row

    property var shortcut: ({})
    property bool imageGround: false
    readonly property var caps: ZVKeyCaps.caps(row.shortcut, row.imageGround)

    spacing: 4
    Accessible.role: Accessible.StaticText
    Accessible.name: ZVKeyCaps.accessibilityLabel(row.shortcut)

    Repeater {
        model: row.caps

        delegate: ZVKeycap {
            required property var modelData

            anchors.verticalCenter: parent ? parent.verticalCenter : undefined
            kind: modelData.kind
            text: modelData.text
            compact: true
            imageGround: modelData.imageGround
        }
    }
}
