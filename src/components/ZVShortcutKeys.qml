import QtQuick
import ZelvanVoice.Components

// A shortcut as a row of compact key caps, read by assistive technology as one element.
// `shortcut` is {keyCode (absent: none), modifiers, isFnKey, display}.
ZVKeycapRow {
    id: row

    Accessible.role: Accessible.StaticText
    Accessible.name: row.accessibleLabel
}
