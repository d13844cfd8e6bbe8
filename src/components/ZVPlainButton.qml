import QtQuick
import QtQuick.Templates as T

// A button that draws its own content: nothing is added but dimming to 0.55 when disabled. No
// hover look, no cursor, no focus ring of its own.
T.AbstractButton {
    id: control

    hoverEnabled: true
    padding: 0
    implicitWidth: control.contentItem ? control.contentItem.implicitWidth : 0
    implicitHeight: control.contentItem ? control.contentItem.implicitHeight : 0
    opacity: control.enabled ? 1.0 : 0.55
}
