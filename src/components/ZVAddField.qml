import QtQuick
import ZelvanVoice.Components

// The field a new entry is typed into; Return reports `submitted` (also when empty). The text
// stays until the owner clears it.
ZVTermField {
    id: field

    signal submitted

    Accessible.name: field.placeholderText
    onAccepted: field.submitted()
}
