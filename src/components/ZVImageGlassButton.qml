import QtQuick
import QtQuick.Templates as T
import ZelvanVoice.Components

// A glass chip for a button on a picture; `open` keeps the hover glass while its popover shows.
T.AbstractButton {
    id: control

    property bool open: false
    readonly property bool lit: control.open || control.hovered

    hoverEnabled: true
    padding: 0
    implicitHeight: 34
    implicitWidth: label.implicitWidth + 21

    ZVHoverCursor {
    }

    ZVText {
        id: label

        anchors.fill: parent
        leftPadding: 10
        rightPadding: 11
        verticalAlignment: Text.AlignVCenter
        textStyle: ZVTextStyles.label
        color: "white"
        text: control.text
        maximumLineCount: 1
    }

    background: ZVMaterial {
        style: control.lit ? ZVMaterial.ImageGlassHover : ZVMaterial.ImageGlass
        radius: 10
    }
}
